<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>FileRename</name>
    <message>
        <source>File name cannot be empty</source>
        <translation>文件名不能为空</translation>
    </message>
    <message>
        <source>File name cannot start or end with a space</source>
        <translation>文件名不能以空格开头或结尾</translation>
    </message>
    <message>
        <source>Invalid file name</source>
        <translation>无效的文件名</translation>
    </message>
    <message>
        <source>File name contains invalid characters</source>
        <translation>文件名包含无效字符</translation>
    </message>
    <message>
        <source>Source file does not exist</source>
        <translation>源文件不存在</translation>
    </message>
    <message>
        <source>The name is unchanged</source>
        <translation>名称未更改</translation>
    </message>
    <message>
        <source>A file with that name already exists</source>
        <translation>已存在同名文件</translation>
    </message>
    <message>
        <source>The paired video name already exists</source>
        <translation>配对视频的名称已存在</translation>
    </message>
    <message>
        <source>Could not rename the file. Check permissions and whether it is in use.</source>
        <translation>无法重命名文件。请检查权限以及文件是否正在使用。</translation>
    </message>
    <message>
        <source>Could not rename the paired video. Check permissions and whether it is in use.</source>
        <translation>无法重命名配对视频。请检查权限以及文件是否正在使用。</translation>
    </message>
    <message>
        <source>Could not rename the paired video, and the file could not get its former name back. It keeps its new name.</source>
        <translation>无法重命名配对视频，且文件无法恢复原名称。文件保留新名称。</translation>
    </message>
</context>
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
</TS>
