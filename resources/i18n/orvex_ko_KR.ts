<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko_KR">
<context>
    <name>FileRename</name>
    <message>
        <source>File name cannot be empty</source>
        <translation>파일 이름은 비워 둘 수 없습니다</translation>
    </message>
    <message>
        <source>File name cannot start or end with a space</source>
        <translation>파일 이름은 공백으로 시작하거나 끝날 수 없습니다</translation>
    </message>
    <message>
        <source>Invalid file name</source>
        <translation>잘못된 파일 이름입니다</translation>
    </message>
    <message>
        <source>File name contains invalid characters</source>
        <translation>파일 이름에 잘못된 문자가 있습니다</translation>
    </message>
    <message>
        <source>Source file does not exist</source>
        <translation>원본 파일이 없습니다</translation>
    </message>
    <message>
        <source>The name is unchanged</source>
        <translation>이름이 변경되지 않았습니다</translation>
    </message>
    <message>
        <source>A file with that name already exists</source>
        <translation>같은 이름의 파일이 이미 있습니다</translation>
    </message>
    <message>
        <source>The paired video name already exists</source>
        <translation>짝을 이루는 동영상 이름이 이미 있습니다</translation>
    </message>
    <message>
        <source>Could not rename the file. Check permissions and whether it is in use.</source>
        <translation>파일 이름을 바꿀 수 없습니다. 권한과 파일 사용 여부를 확인하세요.</translation>
    </message>
    <message>
        <source>Could not rename the paired video. Check permissions and whether it is in use.</source>
        <translation>짝을 이루는 동영상의 이름을 바꿀 수 없습니다. 권한과 파일 사용 여부를 확인하세요.</translation>
    </message>
    <message>
        <source>Could not rename the paired video, and the file could not get its former name back. It keeps its new name.</source>
        <translation>짝을 이루는 동영상의 이름을 바꿀 수 없고 파일을 원래 이름으로 되돌리지도 못했습니다. 파일은 새 이름을 유지합니다.</translation>
    </message>
</context>
<context>
    <name>MacWindowChrome</name>
    <message>
        <source>Open</source>
        <translation>열기</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
    <message>
        <source>Look in:</source>
        <translation>위치:</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>이름:</translation>
    </message>
    <message>
        <source>Show:</source>
        <translation>표시:</translation>
    </message>
    <message>
        <source>Supported files</source>
        <translation>지원되는 파일</translation>
    </message>
</context>
<context>
    <name>MessageDialog</name>
    <message>
        <source>OK</source>
        <translation>확인</translation>
    </message>
</context>
</TS>
