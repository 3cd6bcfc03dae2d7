<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko_KR">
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
<context>
    <name>SecretStore</name>
    <message>
        <source>The key could not be saved in the system keyring. It is kept only until Orvex quits.</source>
        <translation>키를 시스템 키링에 저장할 수 없습니다. Orvex를 종료할 때까지만 유지됩니다.</translation>
    </message>
</context>
<context>
    <name>ViewerWelcomePage</name>
    <message>
        <source>Drop images, videos or a folder here to start browsing</source>
        <translation>이미지, 동영상 또는 폴더를 여기에 끌어다 놓아 탐색을 시작하세요</translation>
    </message>
    <message>
        <source>Open file or folder</source>
        <translation>파일 또는 폴더 열기</translation>
    </message>
</context>
</TS>
