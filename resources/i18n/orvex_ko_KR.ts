<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko_KR">
<context>
    <name>ImagePreviewLabel</name>
    <message>
        <source>Loading image</source>
        <translation>이미지 불러오는 중</translation>
    </message>
    <message>
        <source>Show in folder</source>
        <translation>폴더에서 보기</translation>
    </message>
    <message>
        <source>Copy selected text</source>
        <translation>선택한 텍스트 복사</translation>
    </message>
    <message>
        <source>Copy all text</source>
        <translation>모든 텍스트 복사</translation>
    </message>
    <message>
        <source>Save image as…</source>
        <translation>다른 이름으로 이미지 저장…</translation>
    </message>
    <message>
        <source>Open in Preview</source>
        <translation>미리보기에서 열기</translation>
    </message>
    <message>
        <source>Open containing folder</source>
        <translation>포함된 폴더 열기</translation>
    </message>
    <message>
        <source>Copy image</source>
        <translation>이미지 복사</translation>
    </message>
    <message>
        <source>Fit to window</source>
        <translation>창에 맞추기</translation>
    </message>
    <message>
        <source>Actual size</source>
        <translation>실제 크기</translation>
    </message>
    <message>
        <source>Rotate left</source>
        <translation>왼쪽으로 회전</translation>
    </message>
    <message>
        <source>Rotate right</source>
        <translation>오른쪽으로 회전</translation>
    </message>
    <message>
        <source>Open an image or folder, or drop an image here to view</source>
        <translation>이미지나 폴더를 열거나 여기에 이미지를 끌어다 놓아 보기</translation>
    </message>
    <message>
        <source>Play animation</source>
        <translation>애니메이션 재생</translation>
    </message>
    <message>
        <source>Pause animation</source>
        <translation>애니메이션 일시 정지</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>복사</translation>
    </message>
    <message>
        <source>Save as</source>
        <translation>다른 이름으로 저장</translation>
    </message>
    <message>
        <source>Export current frame</source>
        <translation>현재 프레임 내보내기</translation>
    </message>
    <message>
        <source>Export original video</source>
        <translation>원본 비디오 내보내기</translation>
    </message>
    <message>
        <source>Image information</source>
        <translation>이미지 정보</translation>
    </message>
    <message>
        <source>Extract text</source>
        <translation>텍스트 추출</translation>
    </message>
    <message>
        <source>Translate</source>
        <translation>번역</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>이름 변경</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>삭제</translation>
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
