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
    <name>ImageViewerToolBar</name>
    <message>
        <source>Open folder</source>
        <translation>폴더 열기</translation>
    </message>
    <message>
        <source>Open file or folder</source>
        <translation>파일 또는 폴더 열기</translation>
    </message>
    <message>
        <source>Previous image</source>
        <translation>이전 이미지</translation>
    </message>
    <message>
        <source>Next image</source>
        <translation>다음 이미지</translation>
    </message>
    <message>
        <source>Show/hide thumbnails</source>
        <translation>썸네일 표시/숨기기</translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation>축소</translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation>확대</translation>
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
        <source>Extract text</source>
        <translation>텍스트 추출</translation>
    </message>
    <message>
        <source>Copy recognized text</source>
        <translation>인식된 텍스트 복사</translation>
    </message>
    <message>
        <source>Edit image</source>
        <translation>이미지 편집</translation>
    </message>
    <message>
        <source>Translate image</source>
        <translation>이미지 번역</translation>
    </message>
    <message>
        <source>Save image as</source>
        <translation>다른 이름으로 이미지 저장</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>설정</translation>
    </message>
    <message>
        <source>More tools</source>
        <translation>더 많은 도구</translation>
    </message>
    <message>
        <source>Delete file</source>
        <translation>파일 삭제</translation>
    </message>
    <message>
        <source>Switch to 1:1</source>
        <translation>1:1로 전환</translation>
    </message>
    <message>
        <source>Fit to window</source>
        <translation>창에 맞추기</translation>
    </message>
    <message>
        <source>Save video as</source>
        <translation>다른 이름으로 동영상 저장</translation>
    </message>
</context>
<context>
    <name>ImageViewerWidget</name>
    <message>
        <source>No image opened</source>
        <translation>열린 이미지 없음</translation>
    </message>
    <message>
        <source>OCR done: %1 lines</source>
        <translation>텍스트 인식 완료: %1줄</translation>
    </message>
    <message>
        <source>Previous image</source>
        <translation>이전 이미지</translation>
    </message>
    <message>
        <source>Next image</source>
        <translation>다음 이미지</translation>
    </message>
    <message>
        <source>Pause · Space</source>
        <translation>일시 정지 · Space</translation>
    </message>
    <message>
        <source>Play / replay · Space</source>
        <translation>재생 / 다시 재생 · Space</translation>
    </message>
    <message>
        <source>Previous frame</source>
        <translation>이전 프레임</translation>
    </message>
    <message>
        <source>Next frame</source>
        <translation>다음 프레임</translation>
    </message>
    <message>
        <source>Drag to move · double-click to reset</source>
        <translation>드래그하여 이동 · 두 번 클릭하여 원위치</translation>
    </message>
    <message>
        <source>Drag to choose a frame</source>
        <translation>드래그하여 프레임 선택</translation>
    </message>
    <message>
        <source>Frame %1</source>
        <translation>프레임 %1</translation>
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
    <name>MainWindow</name>
    <message>
        <source>This file is open, but macOS has not allowed browsing its folder.</source>
        <translation>이 파일은 열렸지만 macOS가 해당 폴더의 탐색을 허용하지 않았습니다.</translation>
    </message>
    <message>
        <source>Select folder…</source>
        <translation>폴더 선택…</translation>
    </message>
    <message>
        <source>Already the first image</source>
        <translation>첫 번째 이미지입니다</translation>
    </message>
    <message>
        <source>Already the last image</source>
        <translation>마지막 이미지입니다</translation>
    </message>
    <message>
        <source>Open this folder</source>
        <translation>이 폴더 열기</translation>
    </message>
    <message>
        <source>Source file is incomplete. Available pixels are shown; missing data requires the original file.</source>
        <translation>원본 파일이 불완전합니다. 사용 가능한 픽셀을 표시합니다. 누락된 데이터에는 원본 파일이 필요합니다.</translation>
    </message>
    <message>
        <source>Incomplete source file. Save As preserves its original bytes.</source>
        <translation>원본 파일이 불완전합니다. 다른 이름으로 저장하면 원래 바이트가 그대로 보존됩니다.</translation>
    </message>
    <message>
        <source>Test failed: HTTPS requires OpenSSL next to the executable (libssl/libcrypto). Raw error: %1</source>
        <translation>테스트 실패: HTTPS를 사용하려면 실행 파일 옆에 OpenSSL(libssl/libcrypto)이 필요합니다. 원본 오류: %1</translation>
    </message>
    <message>
        <source>Test failed: could not connect to %1. Check the Base URL host and port, and make sure the local API service is running. Raw error: %2</source>
        <translation>테스트 실패: %1에 연결할 수 없습니다. Base URL의 호스트와 포트를 확인하고 로컬 API 서비스가 실행 중인지 확인하세요. 원본 오류: %2</translation>
    </message>
    <message>
        <source> Current port is 1445; if you are using the local reverse-proxy service shown in the screenshot, change it to 1455.</source>
        <translation> 현재 포트는 1445입니다. 스크린샷의 로컬 리버스 프록시 서비스를 사용 중이라면 1455로 바꾸세요.</translation>
    </message>
    <message>
        <source>Test failed: service host %1 was not found. Check the Base URL. Raw error: %2</source>
        <translation>테스트 실패: 서비스 호스트 %1을(를) 찾을 수 없습니다. Base URL을 확인하세요. 원본 오류: %2</translation>
    </message>
    <message>
        <source>Test failed: request to %1 timed out or was canceled. Make sure the local API service is available. Raw error: %2</source>
        <translation>테스트 실패: %1에 대한 요청이 시간 초과되었거나 취소되었습니다. 로컬 API 서비스를 사용할 수 있는지 확인하세요. 원본 오류: %2</translation>
    </message>
    <message>
        <source>Test failed: TLS handshake with %1 failed. Check the certificate chain and that OpenSSL 1.1 is bundled. Raw error: %2</source>
        <translation>테스트 실패: %1과(와)의 TLS 핸드셰이크에 실패했습니다. 인증서 체인과 OpenSSL 1.1 포함 여부를 확인하세요. 원본 오류: %2</translation>
    </message>
    <message>
        <source>Test failed: %1; request URL: %2</source>
        <translation>테스트 실패: %1; 요청 URL: %2</translation>
    </message>
    <message>
        <source>Test failed: %1; %2; request URL: %3</source>
        <translation>테스트 실패: %1; %2; 요청 URL: %3</translation>
    </message>
    <message>
        <source>Not sent: the API key would travel unencrypted to %1. Use an https:// Base URL.</source>
        <translation>보내지 않음: API 키가 암호화되지 않은 채 %1(으)로 전송됩니다. https:// Base URL을 사용하세요.</translation>
    </message>
    <message>
        <source>AI reply larger than 16 MiB</source>
        <translation>AI 응답이 16 MiB보다 큽니다</translation>
    </message>
</context>
<context>
    <name>MediaExportController</name>
    <message>
        <source>Export current frame</source>
        <translation>현재 프레임 내보내기</translation>
    </message>
    <message>
        <source>Export original video</source>
        <translation>원본 동영상 내보내기</translation>
    </message>
    <message>
        <source>Keep the original video extension</source>
        <translation>동영상의 원래 확장자를 유지하세요</translation>
    </message>
    <message>
        <source>Exported: </source>
        <translation>내보냄: </translation>
    </message>
    <message>
        <source>Export failed: </source>
        <translation>내보내기 실패: </translation>
    </message>
    <message>
        <source>Export</source>
        <translation>내보내기</translation>
    </message>
    <message>
        <source>Exporting…</source>
        <translation>내보내는 중…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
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
    <name>VideoPlayerWidget</name>
    <message>
        <source>Playback speed</source>
        <translation>재생 속도</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>볼륨</translation>
    </message>
    <message>
        <source>Previous · Left</source>
        <translation>이전 · 왼쪽 화살표</translation>
    </message>
    <message>
        <source>Next · Right</source>
        <translation>다음 · 오른쪽 화살표</translation>
    </message>
    <message>
        <source>Seek · Shift + Left / Right: 5 seconds</source>
        <translation>탐색 · Shift + 왼쪽 / 오른쪽 화살표: 5초</translation>
    </message>
    <message>
        <source>Cannot play this video. The file may be damaged or its codec is unsupported.
</source>
        <translation>이 동영상을 재생할 수 없습니다. 파일이 손상되었거나 코덱이 지원되지 않습니다.
</translation>
    </message>
    <message>
        <source>Pause · Space</source>
        <translation>일시 정지 · Space</translation>
    </message>
    <message>
        <source>Play / replay · Space</source>
        <translation>재생 / 다시 재생 · Space</translation>
    </message>
    <message>
        <source>Mute / unmute · M</source>
        <translation>음소거 / 음소거 해제 · M</translation>
    </message>
    <message>
        <source>Exit fullscreen · Esc</source>
        <translation>전체 화면 종료 · Esc</translation>
    </message>
    <message>
        <source>Fullscreen · F11 / double-click</source>
        <translation>전체 화면 · F11 / 두 번 클릭</translation>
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
