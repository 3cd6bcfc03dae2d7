<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>FileRename</name>
    <message>
        <source>File name cannot be empty</source>
        <translation>ファイル名を空にすることはできません</translation>
    </message>
    <message>
        <source>File name cannot start or end with a space</source>
        <translation>ファイル名の先頭または末尾に空白は使用できません</translation>
    </message>
    <message>
        <source>Invalid file name</source>
        <translation>無効なファイル名です</translation>
    </message>
    <message>
        <source>File name contains invalid characters</source>
        <translation>ファイル名に無効な文字が含まれています</translation>
    </message>
    <message>
        <source>Source file does not exist</source>
        <translation>元のファイルが存在しません</translation>
    </message>
    <message>
        <source>The name is unchanged</source>
        <translation>名前が変更されていません</translation>
    </message>
    <message>
        <source>A file with that name already exists</source>
        <translation>同じ名前のファイルが既に存在します</translation>
    </message>
    <message>
        <source>The paired video name already exists</source>
        <translation>ペアの動画の名前が既に存在します</translation>
    </message>
    <message>
        <source>Could not rename the file. Check permissions and whether it is in use.</source>
        <translation>ファイルの名前を変更できませんでした。アクセス権と、ファイルが使用中でないかを確認してください。</translation>
    </message>
    <message>
        <source>Could not rename the paired video. Check permissions and whether it is in use.</source>
        <translation>ペアの動画の名前を変更できませんでした。アクセス権と、ファイルが使用中でないかを確認してください。</translation>
    </message>
    <message>
        <source>Could not rename the paired video, and the file could not get its former name back. It keeps its new name.</source>
        <translation>ペアの動画の名前を変更できず、ファイルを元の名前に戻すこともできませんでした。ファイルは新しい名前のままです。</translation>
    </message>
</context>
<context>
    <name>MacWindowChrome</name>
    <message>
        <source>Open</source>
        <translation>開く</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Look in:</source>
        <translation>場所：</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>名前：</translation>
    </message>
    <message>
        <source>Show:</source>
        <translation>表示：</translation>
    </message>
    <message>
        <source>Supported files</source>
        <translation>対応しているファイル</translation>
    </message>
</context>
<context>
    <name>MessageDialog</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
</TS>
