<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>ImagePreviewLabel</name>
    <message>
        <source>Loading image</source>
        <translation>画像を読み込み中</translation>
    </message>
    <message>
        <source>Show in folder</source>
        <translation>フォルダに表示</translation>
    </message>
    <message>
        <source>Copy selected text</source>
        <translation>選択したテキストをコピー</translation>
    </message>
    <message>
        <source>Copy all text</source>
        <translation>すべてのテキストをコピー</translation>
    </message>
    <message>
        <source>Save image as…</source>
        <translation>画像を別名で保存…</translation>
    </message>
    <message>
        <source>Open in Preview</source>
        <translation>プレビューで開く</translation>
    </message>
    <message>
        <source>Open containing folder</source>
        <translation>含まれているフォルダを開く</translation>
    </message>
    <message>
        <source>Copy image</source>
        <translation>画像をコピー</translation>
    </message>
    <message>
        <source>Fit to window</source>
        <translation>ウインドウに合わせる</translation>
    </message>
    <message>
        <source>Actual size</source>
        <translation>実際のサイズ</translation>
    </message>
    <message>
        <source>Rotate left</source>
        <translation>左に回転</translation>
    </message>
    <message>
        <source>Rotate right</source>
        <translation>右に回転</translation>
    </message>
    <message>
        <source>Open an image or folder, or drop an image here to view</source>
        <translation>画像またはフォルダを開くか、ここに画像をドロップして表示します</translation>
    </message>
    <message>
        <source>Play animation</source>
        <translation>アニメーションを再生</translation>
    </message>
    <message>
        <source>Pause animation</source>
        <translation>アニメーションを一時停止</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>コピー</translation>
    </message>
    <message>
        <source>Save as</source>
        <translation>別名で保存</translation>
    </message>
    <message>
        <source>Export current frame</source>
        <translation>現在のフレームを書き出す</translation>
    </message>
    <message>
        <source>Export original video</source>
        <translation>元のビデオを書き出す</translation>
    </message>
    <message>
        <source>Image information</source>
        <translation>画像の情報</translation>
    </message>
    <message>
        <source>Extract text</source>
        <translation>テキストを抽出</translation>
    </message>
    <message>
        <source>Translate</source>
        <translation>翻訳</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>名前を変更</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>削除</translation>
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
