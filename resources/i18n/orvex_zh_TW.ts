<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name>FileRename</name>
    <message>
        <source>File name cannot be empty</source>
        <translation>檔案名稱不能為空</translation>
    </message>
    <message>
        <source>File name cannot start or end with a space</source>
        <translation>檔案名稱不能以空格開頭或結尾</translation>
    </message>
    <message>
        <source>Invalid file name</source>
        <translation>無效的檔案名稱</translation>
    </message>
    <message>
        <source>File name contains invalid characters</source>
        <translation>檔案名稱包含無效字元</translation>
    </message>
    <message>
        <source>Source file does not exist</source>
        <translation>來源檔案不存在</translation>
    </message>
    <message>
        <source>The name is unchanged</source>
        <translation>名稱未變更</translation>
    </message>
    <message>
        <source>A file with that name already exists</source>
        <translation>已存在同名檔案</translation>
    </message>
    <message>
        <source>The paired video name already exists</source>
        <translation>配對影片的名稱已存在</translation>
    </message>
    <message>
        <source>Could not rename the file. Check permissions and whether it is in use.</source>
        <translation>無法重新命名檔案。請檢查權限以及檔案是否正在使用。</translation>
    </message>
    <message>
        <source>Could not rename the paired video. Check permissions and whether it is in use.</source>
        <translation>無法重新命名配對影片。請檢查權限以及檔案是否正在使用。</translation>
    </message>
    <message>
        <source>Could not rename the paired video, and the file could not get its former name back. It keeps its new name.</source>
        <translation>無法重新命名配對影片，且檔案無法恢復原名稱。檔案保留新名稱。</translation>
    </message>
</context>
<context>
    <name>MacWindowChrome</name>
    <message>
        <source>Open</source>
        <translation>開啟</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Look in:</source>
        <translation>位置：</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>名稱：</translation>
    </message>
    <message>
        <source>Show:</source>
        <translation>顯示：</translation>
    </message>
    <message>
        <source>Supported files</source>
        <translation>支援的檔案</translation>
    </message>
</context>
<context>
    <name>MessageDialog</name>
    <message>
        <source>OK</source>
        <translation>好</translation>
    </message>
</context>
</TS>
