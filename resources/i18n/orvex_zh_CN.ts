<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>MacWindowChrome</name>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Look in:</source>
        <translation>查找范围：</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>名称：</translation>
    </message>
    <message>
        <source>Show:</source>
        <translation>显示：</translation>
    </message>
    <message>
        <source>Supported files</source>
        <translation>支持的文件</translation>
    </message>
</context>
<context>
    <name>MessageDialog</name>
    <message>
        <source>OK</source>
        <translation>好</translation>
    </message>
</context>
<context>
    <name>SecretStore</name>
    <message>
        <source>The key could not be saved in the system keyring. It is kept only until Orvex quits.</source>
        <translation>无法将密钥保存到系统钥匙串，它只会保留到 Orvex 退出为止。</translation>
    </message>
</context>
<context>
    <name>ViewerWelcomePage</name>
    <message>
        <source>Drop images, videos or a folder here to start browsing</source>
        <translation>将图片、视频或文件夹拖放到这里即可开始浏览</translation>
    </message>
    <message>
        <source>Open file or folder</source>
        <translation>打开文件或文件夹</translation>
    </message>
</context>
</TS>
