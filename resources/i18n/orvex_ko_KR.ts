<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko_KR">
<context>
    <name>AssociationActions</name>
    <message>
        <source>PNG image</source>
        <translation>PNG 이미지</translation>
    </message>
    <message>
        <source>JPEG image</source>
        <translation>JPEG 이미지</translation>
    </message>
    <message>
        <source>Bitmap image</source>
        <translation>비트맵 이미지</translation>
    </message>
    <message>
        <source>GIF image</source>
        <translation>GIF 이미지</translation>
    </message>
    <message>
        <source>WebP image</source>
        <translation>WebP 이미지</translation>
    </message>
    <message>
        <source>TIFF image</source>
        <translation>TIFF 이미지</translation>
    </message>
    <message>
        <source>SVG vector image</source>
        <translation>SVG 벡터 이미지</translation>
    </message>
    <message>
        <source>iPhone Live Photo</source>
        <translation>iPhone 라이브 포토</translation>
    </message>
    <message>
        <source>HEIC photo</source>
        <translation>HEIC 사진</translation>
    </message>
    <message>
        <source>HEIF photo</source>
        <translation>HEIF 사진</translation>
    </message>
    <message>
        <source>HIF photo</source>
        <translation>HIF 사진</translation>
    </message>
    <message>
        <source>AVIF image</source>
        <translation>AVIF 이미지</translation>
    </message>
    <message>
        <source>MP4 video</source>
        <translation>MP4 동영상</translation>
    </message>
    <message>
        <source>M4V video</source>
        <translation>M4V 동영상</translation>
    </message>
    <message>
        <source>MOV video</source>
        <translation>MOV 동영상</translation>
    </message>
    <message>
        <source>MKV video</source>
        <translation>MKV 동영상</translation>
    </message>
    <message>
        <source>WebM video</source>
        <translation>WebM 동영상</translation>
    </message>
    <message>
        <source>AVI video</source>
        <translation>AVI 동영상</translation>
    </message>
    <message>
        <source>WMV video</source>
        <translation>WMV 동영상</translation>
    </message>
    <message>
        <source>Not applied</source>
        <translation>적용되지 않음</translation>
    </message>
    <message>
        <source>Use system settings</source>
        <translation>시스템 설정을 사용하세요</translation>
    </message>
    <message>
        <source>Setting failed</source>
        <translation>설정 실패</translation>
    </message>
    <message>
        <source>Run the packaged Orvex.app from Applications to configure file associations.</source>
        <translation>파일 연결을 설정하려면 응용 프로그램에서 패키지된 Orvex.app을 실행하세요.</translation>
    </message>
    <message>
        <source>macOS did not apply the change; this format is still opened by %1. You can change it in Finder → Get Info → Open with → Change All.</source>
        <translation>macOS가 변경 사항을 적용하지 않았습니다. 이 형식은 여전히 %1(으)로 열립니다. Finder → 정보 가져오기 → 다음으로 열기 → 모두 변경에서 바꿀 수 있습니다.</translation>
    </message>
    <message>
        <source>macOS did not apply the change. You can change it in Finder → Get Info → Open with → Change All.</source>
        <translation>macOS가 변경 사항을 적용하지 않았습니다. Finder → 정보 가져오기 → 다음으로 열기 → 모두 변경에서 바꿀 수 있습니다.</translation>
    </message>
    <message>
        <source>Start Orvex from its program folder (Orvex.app) to configure file associations.</source>
        <translation>파일 연결을 설정하려면 프로그램 폴더(Orvex.app)에서 Orvex를 실행하세요.</translation>
    </message>
    <message>
        <source>The desktop did not apply the change; this format is still opened by %1. You can change it in your desktop&apos;s default applications settings or in the file manager&apos;s “Open With” dialog.</source>
        <translation>데스크톱이 변경 사항을 적용하지 않았습니다. 이 형식은 여전히 %1(으)로 열립니다. 데스크톱의 기본 응용 프로그램 설정이나 파일 관리자의 &apos;다음으로 열기&apos; 대화 상자에서 변경할 수 있습니다.</translation>
    </message>
    <message>
        <source>The desktop did not apply the change. You can change it in your desktop&apos;s default applications settings or in the file manager&apos;s “Open With” dialog.</source>
        <translation>데스크톱이 변경 사항을 적용하지 않았습니다. 데스크톱의 기본 응용 프로그램 설정이나 파일 관리자의 &apos;다음으로 열기&apos; 대화 상자에서 변경할 수 있습니다.</translation>
    </message>
    <message>
        <source>it is not a regular file but a named pipe, a socket or a device</source>
        <translation>일반 파일이 아니라 명명된 파이프, 소켓 또는 장치입니다</translation>
    </message>
    <message>
        <source>it is too large to be a settings file</source>
        <translation>설정 파일로 보기에는 너무 큽니다</translation>
    </message>
    <message>
        <source>another program keeps it locked</source>
        <translation>다른 프로그램이 잠그고 있습니다</translation>
    </message>
    <message>
        <source>another program kept changing it</source>
        <translation>다른 프로그램이 계속 변경했습니다</translation>
    </message>
    <message>
        <source>it is a folder, not a file</source>
        <translation>파일이 아니라 폴더입니다</translation>
    </message>
    <message>
        <source>a file stands where its folder belongs</source>
        <translation>폴더가 있어야 할 자리에 파일이 있습니다</translation>
    </message>
    <message>
        <source>it or its folder is locked against changes (immutable)</source>
        <translation>파일 또는 폴더가 변경할 수 없도록 잠겨 있습니다(immutable)</translation>
    </message>
    <message>
        <source>you have no permission to change it or its folder</source>
        <translation>파일 또는 폴더를 변경할 권한이 없습니다</translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation>디스크가 가득 찼습니다</translation>
    </message>
    <message>
        <source>the disk is mounted read-only</source>
        <translation>디스크가 읽기 전용으로 마운트되어 있습니다</translation>
    </message>
    <message>
        <source>The default applications could not be saved to %1: %2.</source>
        <translation>기본 응용 프로그램을 %1에 저장할 수 없습니다: %2.</translation>
    </message>
</context>
<context>
    <name>ColorPickerDialog</name>
    <message>
        <source>Accent color</source>
        <translation>강조 색상</translation>
    </message>
    <message>
        <source>Quick colors</source>
        <translation>빠른 색상</translation>
    </message>
    <message>
        <source>Changes apply immediately</source>
        <translation>변경 사항이 즉시 적용됩니다</translation>
    </message>
    <message>
        <source>Original</source>
        <translation>원래 색상</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>완료</translation>
    </message>
</context>
<context>
    <name>DesktopFiles</name>
    <message>
        <source>the file is no longer there</source>
        <translation>파일이 더 이상 없습니다</translation>
    </message>
    <message>
        <source>the trash folder cannot be written</source>
        <translation>휴지통 폴더에 쓸 수 없습니다</translation>
    </message>
    <message>
        <source>this drive has no trash folder that can be used</source>
        <translation>이 드라이브에는 사용할 수 있는 휴지통 폴더가 없습니다</translation>
    </message>
    <message>
        <source>the file cannot be taken out of its folder; check the folder&apos;s permissions</source>
        <translation>파일을 폴더 밖으로 옮길 수 없습니다. 폴더 권한을 확인하세요</translation>
    </message>
    <message>
        <source>the name is too long</source>
        <translation>이름이 너무 깁니다</translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation>디스크가 가득 찼습니다</translation>
    </message>
    <message>
        <source>the trash already holds too many files with this name</source>
        <translation>휴지통에 이 이름의 파일이 이미 너무 많습니다</translation>
    </message>
    <message>
        <source>the drive is read-only</source>
        <translation>드라이브가 읽기 전용입니다</translation>
    </message>
</context>
<context>
    <name>EditSaveDialog</name>
    <message>
        <source>Save your edits?</source>
        <translation>편집한 내용을 저장할까요?</translation>
    </message>
    <message>
        <source>Overwrite the original image or save a separate copy.</source>
        <translation>원본 이미지를 덮어쓰거나 별도의 사본으로 저장하세요.</translation>
    </message>
    <message>
        <source>Discard changes</source>
        <translation>변경 사항 버리기</translation>
    </message>
    <message>
        <source>Keep editing</source>
        <translation>계속 편집</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>덮어쓰기</translation>
    </message>
    <message>
        <source>This file was changed by another program since you began editing. Overwrite replaces that newer version.</source>
        <translation>편집을 시작한 뒤 다른 프로그램이 이 파일을 변경했습니다. 덮어쓰면 그 최신 버전이 대체됩니다.</translation>
    </message>
    <message>
        <source>Overwrite newer file</source>
        <translation>최신 파일 덮어쓰기</translation>
    </message>
    <message>
        <source>Save as</source>
        <translation>다른 이름으로 저장</translation>
    </message>
    <message>
        <source>%1 It cannot be overwritten: save a separate copy.</source>
        <extracomment>%1 is one sentence saying why the file cannot be overwritten.</extracomment>
        <translation>%1 덮어쓸 수 없으니 별도의 사본으로 저장하세요.</translation>
    </message>
    <message>
        <source>Overwrite leaves out: %1.</source>
        <extracomment>%1 lists what the saved file would not hold, as the message after a save names it.</extracomment>
        <translation>덮어쓰면 유지되지 않음: %1.</translation>
    </message>
    <message>
        <source>%1 Use Save as.</source>
        <extracomment>%1 is one sentence saying why the file cannot be overwritten.</extracomment>
        <translation>%1 다른 이름으로 저장을 사용하세요.</translation>
    </message>
</context>
<context>
    <name>FeedbackDialog</name>
    <message>
        <source>Problem report</source>
        <translation>문제 신고</translation>
    </message>
    <message>
        <source>Feature suggestion</source>
        <translation>기능 제안</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>기타</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>피드백</translation>
    </message>
    <message>
        <source>Tell us what could be better. Your feedback goes straight to the developer.</source>
        <translation>개선할 점을 알려 주세요. 피드백은 개발자에게 바로 전달됩니다.</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>유형</translation>
    </message>
    <message>
        <source>Describe the problem or your suggestion...</source>
        <translation>문제나 제안 내용을 적어 주세요...</translation>
    </message>
    <message>
        <source>Contact (optional) - so we can reply to you</source>
        <translation>연락처(선택) - 답변을 드릴 수 있도록</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
    <message>
        <source>Send feedback</source>
        <translation>피드백 보내기</translation>
    </message>
    <message>
        <source>%1 / %2</source>
        <translation>%1 / %2</translation>
    </message>
    <message>
        <source>Sending...</source>
        <translation>보내는 중...</translation>
    </message>
    <message>
        <source>Please write a few words first.</source>
        <translation>먼저 몇 마디 적어 주세요.</translation>
    </message>
    <message>
        <source>Please keep it within %1 characters.</source>
        <translation>%1자 이내로 적어 주세요.</translation>
    </message>
    <message>
        <source>Sending failed. Your text is kept as a draft on this device - please try again later.</source>
        <translation>보내지 못했습니다. 입력한 내용은 이 기기에 초안으로 보관됩니다. 나중에 다시 시도해 주세요.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>닫기</translation>
    </message>
    <message>
        <source>Thank you - your feedback has been sent.</source>
        <translation>감사합니다. 피드백을 보냈습니다.</translation>
    </message>
    <message>
        <source>This copy of Orvex has no feedback service configured, so feedback cannot be sent from it.</source>
        <translation>이 Orvex에는 피드백 서비스가 설정되어 있지 않아 여기에서 피드백을 보낼 수 없습니다.</translation>
    </message>
    <message>
        <source>A contact can be at most %1 characters long; anything longer is cut off.</source>
        <translation>연락처는 최대 %1자까지입니다. 그보다 긴 부분은 잘립니다.</translation>
    </message>
</context>
<context>
    <name>FileAssociationSettings</name>
    <message>
        <source>System managed</source>
        <translation>시스템 관리</translation>
    </message>
    <message>
        <source>The system always keeps one default app for each format, so a whole section cannot be cleared. Use a row&apos;s “Change” to switch a format to another app.</source>
        <translation>시스템은 형식마다 항상 기본 앱 하나를 유지하므로 섹션 전체를 해제할 수 없습니다. 행의 &apos;변경&apos;으로 형식을 다른 앱으로 바꾸세요.</translation>
    </message>
    <message>
        <source>Setting…</source>
        <translation>설정 중…</translation>
    </message>
    <message>
        <source>Updating default applications…</source>
        <translation>기본 응용 프로그램을 업데이트하는 중…</translation>
    </message>
    <message>
        <source>Could not update default applications.</source>
        <translation>기본 응용 프로그램을 업데이트할 수 없습니다.</translation>
    </message>
    <message>
        <source>The list has been refreshed after the “Open with” choice for %1.</source>
        <translation>%1의 &apos;다음으로 열기&apos; 선택에 따라 목록을 새로 고쳤습니다.</translation>
    </message>
    <message>
        <source>No change was made for %1.</source>
        <translation>%1에 대한 변경 사항이 없습니다.</translation>
    </message>
    <message>
        <source>To change the app for %1, select a file in Finder → Get Info → Open with → Change All.</source>
        <translation>%1의 앱을 변경하려면 Finder에서 파일 선택 → 정보 가져오기 → 다음으로 열기 → 모두 변경을 사용하세요.</translation>
    </message>
    <message>
        <source>The desktop did not accept the change. To change the app for %1, use your desktop&apos;s default applications settings or the file manager&apos;s “Open With” dialog.</source>
        <translation>데스크톱이 변경 사항을 받아들이지 않았습니다. %1의 앱을 변경하려면 데스크톱의 기본 응용 프로그램 설정이나 파일 관리자의 &apos;다음으로 열기&apos; 대화 상자를 사용하세요.</translation>
    </message>
    <message>
        <source>Cannot reveal the application.</source>
        <translation>응용 프로그램을 표시할 수 없습니다.</translation>
    </message>
    <message>
        <source>Change default app</source>
        <translation>기본 앱 변경</translation>
    </message>
    <message>
        <source>The system always keeps one default app for each format, so a default cannot be set to “none”. To change the app for %1, select a file in Finder → Get Info → Open with → Change All.</source>
        <translation>시스템은 형식마다 항상 기본 앱 하나를 유지하므로 기본값을 &apos;없음&apos;으로 설정할 수 없습니다. %1의 앱을 변경하려면 Finder에서 파일 선택 → 정보 가져오기 → 다음으로 열기 → 모두 변경을 사용하세요.</translation>
    </message>
    <message>
        <source>The system always keeps one default app for each format, so a default cannot be set to “none”. To change the app for %1, choose another one with “Open picker”, or use your desktop&apos;s default applications settings.</source>
        <translation>시스템은 형식마다 항상 기본 앱 하나를 유지하므로 기본값을 &apos;없음&apos;으로 설정할 수 없습니다. %1의 앱을 변경하려면 &apos;선택 창 열기&apos;로 다른 앱을 고르거나 데스크톱의 기본 응용 프로그램 설정을 사용하세요.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
    <message>
        <source>Open picker</source>
        <translation>선택 창 열기</translation>
    </message>
    <message>
        <source>Choose the default application to open %1 files:</source>
        <translation>%1 파일을 열 기본 응용 프로그램을 선택하세요:</translation>
    </message>
    <message>
        <source>Choose other app…</source>
        <translation>다른 앱 선택…</translation>
    </message>
    <message>
        <source>Set as default app</source>
        <translation>기본 앱으로 설정</translation>
    </message>
    <message>
        <source>Choose Application</source>
        <translation>응용 프로그램 선택</translation>
    </message>
    <message>
        <source>Current default</source>
        <translation>현재 기본값</translation>
    </message>
    <message>
        <source>File associations</source>
        <translation>파일 연결</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>형식</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>유형</translation>
    </message>
    <message>
        <source>Default application</source>
        <translation>기본 응용 프로그램</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>작업</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>새로 고침</translation>
    </message>
    <message>
        <source>Image formats (%1)</source>
        <translation>이미지 형식(%1)</translation>
    </message>
    <message>
        <source>Video formats (%1)</source>
        <translation>동영상 형식(%1)</translation>
    </message>
    <message>
        <source>A tick means Orvex is the current default for that format. Tick to set it right away. You can also select a file in Finder → Get Info → Open with → Change All. Only formats listed below are registered; video codecs depend on the system.</source>
        <translation>체크 표시는 Orvex가 해당 형식의 현재 기본 앱이라는 뜻입니다. 체크하면 바로 설정됩니다. Finder에서 파일 선택 → 정보 가져오기 → 다음으로 열기 → 모두 변경으로도 설정할 수 있습니다. 아래 형식만 등록되며, 동영상 코덱은 시스템에 따라 다릅니다.</translation>
    </message>
    <message>
        <source>Show application in Finder</source>
        <translation>Finder에서 응용 프로그램 보기</translation>
    </message>
    <message>
        <source>Run the packaged .app to configure associations. Install it in Applications first.</source>
        <translation>연결을 설정하려면 패키지된 .app을 실행하세요. 먼저 &apos;응용 프로그램&apos;에 설치하세요.</translation>
    </message>
    <message>
        <source>A tick means Orvex is the current default for that format. Tick to set it right away. You can also choose the default in your desktop&apos;s default applications settings or in the file manager&apos;s “Open With” dialog. Only formats listed below are registered; video codecs depend on the system.</source>
        <translation>체크 표시는 Orvex가 해당 형식의 현재 기본 앱이라는 뜻입니다. 체크하면 바로 설정됩니다. 데스크톱의 기본 응용 프로그램 설정이나 파일 관리자의 &apos;다음으로 열기&apos; 대화 상자에서도 고를 수 있습니다. 아래 형식만 등록되며, 동영상 코덱은 시스템에 따라 다릅니다.</translation>
    </message>
    <message>
        <source>Show application in file manager</source>
        <translation>파일 관리자에서 응용 프로그램 보기</translation>
    </message>
    <message>
        <source>Start Orvex from its program folder (Orvex.app) to configure associations.</source>
        <translation>연결을 설정하려면 프로그램 폴더(Orvex.app)에서 Orvex를 실행하세요.</translation>
    </message>
    <message>
        <source>Change ›</source>
        <translation>변경 ›</translation>
    </message>
    <message>
        <source>Open system default settings</source>
        <translation>시스템 기본 설정 열기</translation>
    </message>
    <message>
        <source>Change with “Open with”</source>
        <translation>&apos;다음으로 열기&apos;로 변경</translation>
    </message>
    <message>
        <source>Welcome to Orvex</source>
        <translation>Orvex에 오신 것을 환영합니다</translation>
    </message>
    <message>
        <source>Installation complete. Use “Set as default app” to open images and videos with Orvex, or tick individual formats below. You can skip this and return to More → Settings → File associations later.</source>
        <translation>설치가 완료되었습니다. &apos;기본 앱으로 설정&apos;으로 이미지와 동영상을 Orvex로 열거나 아래에서 형식을 하나씩 체크하세요. 건너뛰고 나중에 더보기 → 설정 → 파일 연결에서 설정할 수도 있습니다.</translation>
    </message>
    <message>
        <source>Drag Orvex.app into Applications first, then quit this copy and launch the installed app. File associations will be offered there; do not associate files with a copy on the disk image.</source>
        <translation>먼저 Orvex.app을 &apos;응용 프로그램&apos;으로 드래그한 다음, 이 사본을 종료하고 설치된 앱을 실행하세요. 파일 연결은 그곳에서 제안됩니다. 디스크 이미지의 사본에 파일을 연결하지 마세요.</translation>
    </message>
    <message>
        <source>Move the Orvex.app program folder into the Applications folder of your home folder first, then quit this copy and start the moved one. File associations will be offered there; do not associate files with a copy on a removable disk or in a download folder.</source>
        <translation>먼저 Orvex.app 프로그램 폴더를 홈 폴더의 Applications 폴더로 옮긴 다음, 이 사본을 종료하고 옮긴 프로그램을 실행하세요. 파일 연결은 그곳에서 제안됩니다. 이동식 디스크나 다운로드 폴더의 사본에 파일을 연결하지 마세요.</translation>
    </message>
    <message numerus="yes">
        <source>Updated %n format.</source>
        <translation>
            <numerusform>%n개 형식을 업데이트했습니다.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Updated %n formats.</source>
        <translation>
            <numerusform>%n개 형식을 업데이트했습니다.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n did not take effect: %1</source>
        <translation>
            <numerusform>%n개는 적용되지 않았습니다: %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Default application updated for %n format.</source>
        <translation>
            <numerusform>%n개 형식의 기본 응용 프로그램을 업데이트했습니다.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Default application updated for %n formats.</source>
        <translation>
            <numerusform>%n개 형식의 기본 응용 프로그램을 업데이트했습니다.</numerusform>
        </translation>
    </message>
    <message>
        <source>No file manager answered. The application is in %1.</source>
        <translation>응답한 파일 관리자가 없습니다. 응용 프로그램은 %1에 있습니다.</translation>
    </message>
    <message>
        <source>Orvex (other copy: %1)</source>
        <translation>Orvex(다른 사본: %1)</translation>
    </message>
    <message>
        <source>No change was made.</source>
        <translation>변경된 내용이 없습니다.</translation>
    </message>
    <message>
        <source>Open formats in this copy?</source>
        <translation>이 사본으로 형식을 열까요?</translation>
    </message>
    <message>
        <source>Formats set to Orvex now open in another copy of Orvex (%1). After this change, every format set to Orvex will open in this copy (%2) instead.</source>
        <translation>Orvex로 설정된 형식은 지금 다른 Orvex 사본(%1)에서 열립니다. 이 변경 후에는 Orvex로 설정된 모든 형식이 대신 이 사본(%2)에서 열립니다.</translation>
    </message>
    <message>
        <source>Use this copy</source>
        <translation>이 사본 사용</translation>
    </message>
</context>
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
    <message>
        <source>File name is too long</source>
        <translation>파일 이름이 너무 깁니다</translation>
    </message>
</context>
<context>
    <name>FirstRunAssociationDialog</name>
    <message>
        <source>Make Orvex your default image viewer</source>
        <translation>Orvex를 기본 이미지 뷰어로 설정</translation>
    </message>
    <message>
        <source>Ticked formats will open with Orvex when double-clicked; all are ticked by default. You can change this any time in Settings → File associations. This prompt appears only once.</source>
        <translation>체크한 형식은 두 번 클릭하면 Orvex로 열립니다. 기본적으로 모두 체크되어 있습니다. 설정 → 파일 연결에서 언제든지 변경할 수 있습니다. 이 안내는 한 번만 표시됩니다.</translation>
    </message>
    <message>
        <source>Image formats (%1)</source>
        <translation>이미지 형식(%1)</translation>
    </message>
    <message>
        <source>Video formats (%1)</source>
        <translation>동영상 형식(%1)</translation>
    </message>
    <message>
        <source>Unticked formats are left unchanged</source>
        <translation>체크하지 않은 형식은 그대로 유지됩니다</translation>
    </message>
    <message>
        <source>Not now</source>
        <translation>나중에</translation>
    </message>
    <message>
        <source>Set as default</source>
        <translation>기본값으로 설정</translation>
    </message>
    <message>
        <source>Setup complete</source>
        <translation>설정 완료</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>완료</translation>
    </message>
    <message>
        <source>Open system settings</source>
        <translation>시스템 설정 열기</translation>
    </message>
    <message>
        <source>Select none</source>
        <translation>모두 해제</translation>
    </message>
    <message>
        <source>Signature format</source>
        <translation>대표 형식</translation>
    </message>
    <message>
        <source>Select all</source>
        <translation>모두 선택</translation>
    </message>
    <message>
        <source>Setting…</source>
        <translation>설정 중…</translation>
    </message>
    <message>
        <source>Setting defaults did not finish. Nothing was changed; you can try again later in Settings → File associations.</source>
        <translation>기본값 설정이 끝나지 않았습니다. 아무것도 변경되지 않았으며, 나중에 설정 → 파일 연결에서 다시 시도할 수 있습니다.</translation>
    </message>
    <message>
        <source>Run the packaged Orvex.app from Applications to configure file associations.</source>
        <translation>파일 연결을 설정하려면 &apos;응용 프로그램&apos;에서 패키지된 Orvex.app을 실행하세요.</translation>
    </message>
    <message>
        <source>Start Orvex from its program folder (Orvex.app) to configure file associations.</source>
        <translation>파일 연결을 설정하려면 프로그램 폴더(Orvex.app)에서 Orvex를 실행하세요.</translation>
    </message>
    <message>
        <source>Of %1 formats, %2 now open with Orvex. The remaining %3 could not be updated automatically; you can change them in Settings → File associations or Finder → Get Info → Open with → Change All.</source>
        <translation>%1개 형식 중 %2개가 이제 Orvex로 열립니다. 나머지 %3개는 자동으로 업데이트하지 못했습니다. 설정 → 파일 연결 또는 Finder → 정보 가져오기 → 다음으로 열기 → 모두 변경에서 변경할 수 있습니다.</translation>
    </message>
    <message>
        <source>Set as default (%1)</source>
        <translation>기본값으로 설정됨(%1)</translation>
    </message>
    <message>
        <source>Not applied (%1)</source>
        <translation>적용 안 됨(%1)</translation>
    </message>
    <message numerus="yes">
        <source>%n format now opens with Orvex when double-clicked.</source>
        <translation>
            <numerusform>이제 %n개 형식을 두 번 클릭하면 Orvex로 열립니다.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>All %n formats now open with Orvex when double-clicked.</source>
        <translation>
            <numerusform>이제 %n개 형식 모두 두 번 클릭하면 Orvex로 열립니다.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n format now opens with Orvex.</source>
        <translation>
            <numerusform>이제 %n개 형식이 Orvex로 열립니다.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n formats now open with Orvex.</source>
        <translation>
            <numerusform>이제 %n개 형식이 Orvex로 열립니다.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n format could not be updated automatically; you can change it in Settings → File associations or in your desktop&apos;s default applications settings.</source>
        <translation>
            <numerusform>%n개 형식은 자동으로 업데이트하지 못했습니다. 설정 → 파일 연결 또는 데스크톱의 기본 응용 프로그램 설정에서 변경할 수 있습니다.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n formats could not be updated automatically; you can change them in Settings → File associations or in your desktop&apos;s default applications settings.</source>
        <translation>
            <numerusform>%n개 형식은 자동으로 업데이트하지 못했습니다. 설정 → 파일 연결 또는 데스크톱의 기본 응용 프로그램 설정에서 변경할 수 있습니다.</numerusform>
        </translation>
    </message>
    <message>
        <source>Setup failed</source>
        <translation>설정 실패</translation>
    </message>
    <message>
        <source>Setup incomplete</source>
        <translation>설정이 일부만 완료됨</translation>
    </message>
</context>
<context>
    <name>ImageEditorWidget</name>
    <message>
        <source>Save edited image as</source>
        <translation>편집한 이미지를 다른 이름으로 저장</translation>
    </message>
    <message>
        <source>Save failed</source>
        <translation>저장 실패</translation>
    </message>
    <message>
        <source>Another program changed this file while it was being saved, so it was not overwritten. Your edits are still open.</source>
        <translation>저장하는 동안 다른 프로그램이 이 파일을 변경하여 덮어쓰지 않았습니다. 편집 내용은 그대로 열려 있습니다.</translation>
    </message>
    <message>
        <source>Rectangle</source>
        <translation>사각형</translation>
    </message>
    <message>
        <source>Ellipse</source>
        <translation>타원</translation>
    </message>
    <message>
        <source>Arrow</source>
        <translation>화살표</translation>
    </message>
    <message>
        <source>Pen</source>
        <translation>펜</translation>
    </message>
    <message>
        <source>Mosaic</source>
        <translation>모자이크</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>텍스트</translation>
    </message>
    <message>
        <source>Crop</source>
        <translation>자르기</translation>
    </message>
    <message>
        <source>Copy edited image</source>
        <translation>편집한 이미지 복사</translation>
    </message>
    <message>
        <source>Fit to window · Scroll to zoom, Space or middle button to pan</source>
        <translation>창에 맞추기 · 스크롤로 확대/축소, 스페이스 키나 가운데 버튼으로 이동</translation>
    </message>
    <message>
        <source>Small</source>
        <translation>작게</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>보통</translation>
    </message>
    <message>
        <source>Large</source>
        <translation>크게</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>완료</translation>
    </message>
    <message>
        <source>Free</source>
        <translation>자유</translation>
    </message>
    <message>
        <source>Original</source>
        <translation>원본 비율</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>적용</translation>
    </message>
    <message>
        <source>Saving…</source>
        <translation>저장 중…</translation>
    </message>
    <message>
        <source>comment</source>
        <translation>주석</translation>
    </message>
    <message>
        <source>Undo · %1</source>
        <comment>%1 is the undo key, such as Ctrl+Z</comment>
        <translation>실행 취소 · %1</translation>
    </message>
    <message>
        <source>colour profile</source>
        <translation>색상 프로필</translation>
    </message>
    <message>
        <source>text %1</source>
        <translation>텍스트 %1</translation>
    </message>
    <message>
        <source>text</source>
        <translation>텍스트</translation>
    </message>
    <message>
        <source>Not kept, as this file type cannot hold it: %1.</source>
        <translation>이 파일 형식에 담을 수 없어 유지되지 않음: %1.</translation>
    </message>
    <message>
        <source>metadata</source>
        <translation>메타데이터</translation>
    </message>
    <message>
        <source>Not kept, as it is damaged: %1.</source>
        <translation>손상되어 유지되지 않음: %1.</translation>
    </message>
    <message>
        <source>Colours are stored with 8 bits per channel; the original had 16.</source>
        <translation>색상은 채널당 8비트로 저장됩니다. 원본은 16비트였습니다.</translation>
    </message>
    <message>
        <source>Image saved.</source>
        <translation>이미지를 저장했습니다.</translation>
    </message>
    <message>
        <source>Photoshop resources</source>
        <translation>Photoshop 리소스</translation>
    </message>
    <message>
        <source>extended XMP</source>
        <translation>확장 XMP</translation>
    </message>
    <message>
        <source>thumbnail</source>
        <translation>미리보기 이미지</translation>
    </message>
    <message>
        <source>unedited picture</source>
        <translation>편집 전 사진</translation>
    </message>
    <message>
        <source>depth map</source>
        <translation>깊이 맵</translation>
    </message>
    <message>
        <source>Photoshop paths</source>
        <translation>Photoshop 패스</translation>
    </message>
    <message>
        <source>the regions cut away, such as named faces</source>
        <translation>잘려 나간 영역(이름이 지정된 얼굴 등)</translation>
    </message>
    <message>
        <source>the panorama layout</source>
        <translation>파노라마 배치</translation>
    </message>
    <message>
        <source>the IPTC preview</source>
        <translation>IPTC 미리보기</translation>
    </message>
    <message>
        <source>the preview in the maker notes</source>
        <translation>제조사 노트의 미리보기</translation>
    </message>
    <message>
        <source>the pictures in the maker segments</source>
        <translation>제조사 세그먼트의 이미지</translation>
    </message>
    <message>
        <source>parts of the maker notes</source>
        <translation>제조사 노트의 일부</translation>
    </message>
    <message>
        <source>parts of the EXIF</source>
        <translation>EXIF의 일부</translation>
    </message>
    <message>
        <source>the keywords</source>
        <translation>키워드</translation>
    </message>
    <message>
        <source>the description</source>
        <translation>설명</translation>
    </message>
    <message>
        <source>the title</source>
        <translation>제목</translation>
    </message>
    <message>
        <source>the user comment</source>
        <translation>사용자 주석</translation>
    </message>
    <message>
        <source>the comment</source>
        <translation>주석</translation>
    </message>
    <message>
        <source>the %1 field %2</source>
        <translation>%1 필드 %2</translation>
    </message>
    <message>
        <source>the content credentials</source>
        <translation>콘텐츠 자격 증명</translation>
    </message>
    <message>
        <source>another copy of the picture found in the file</source>
        <translation>파일에서 발견된 이미지의 다른 사본</translation>
    </message>
    <message>
        <source>Not kept, as the editor writes it only into JPEG and PNG files: %1.</source>
        <translation>편집기는 JPEG와 PNG 파일에만 기록하므로 유지되지 않음: %1.</translation>
    </message>
    <message>
        <source>Left out, as it no longer matches the edited picture: %1.</source>
        <translation>편집한 이미지와 더 이상 맞지 않아 제외됨: %1.</translation>
    </message>
    <message>
        <source>Colours are stored as RGB, without the original&apos;s CMYK colour profile.</source>
        <translation>색상은 RGB로 저장되며 원본의 CMYK 색상 프로필은 포함되지 않습니다.</translation>
    </message>
    <message>
        <source>Colours are stored as RGB, without the original&apos;s colour profile.</source>
        <translation>색상은 RGB로 저장되며 원본의 색상 프로필은 포함되지 않습니다.</translation>
    </message>
    <message>
        <source>Not kept: page 2 of the TIFF; only the first page was saved.</source>
        <translation>유지되지 않음: TIFF의 2페이지. 첫 페이지만 저장되었습니다.</translation>
    </message>
    <message>
        <source>Not kept: pages 2–%1 of the TIFF; only the first page was saved.</source>
        <translation>유지되지 않음: TIFF의 2~%1페이지. 첫 페이지만 저장되었습니다.</translation>
    </message>
    <message>
        <source>Not kept: the animation (%1 frames); the first frame was saved.</source>
        <translation>유지되지 않음: 애니메이션(%1프레임). 첫 프레임이 저장되었습니다.</translation>
    </message>
    <message>
        <source>Not kept: the CMYK ink values and the CMYK colour profile; colours are stored as RGB.</source>
        <translation>유지되지 않음: CMYK 잉크 값과 CMYK 색상 프로필. 색상은 RGB로 저장됩니다.</translation>
    </message>
    <message>
        <source>Not kept: the CMYK ink values; colours are stored as RGB.</source>
        <translation>유지되지 않음: CMYK 잉크 값. 색상은 RGB로 저장됩니다.</translation>
    </message>
    <message>
        <source>Not kept, as the file system refused them: the file&apos;s attributes %1.</source>
        <translation>파일 시스템이 거부하여 유지되지 않음: 파일 속성 %1.</translation>
    </message>
    <message>
        <source>Not kept: the file&apos;s group %1; the file now belongs to your own group.</source>
        <translation>유지되지 않음: 파일의 그룹 %1. 이제 파일은 사용자 자신의 그룹에 속합니다.</translation>
    </message>
    <message>
        <source>This name now leads to another file, so nothing was written. Your edits are still open.</source>
        <translation>이 이름이 이제 다른 파일을 가리키므로 아무것도 기록하지 않았습니다. 편집 내용은 그대로 열려 있습니다.</translation>
    </message>
    <message>
        <source>maker segments</source>
        <translation>제조사 세그먼트</translation>
    </message>
    <message>
        <source>the second picture stored after the photo (an HDR gain map)</source>
        <translation>사진 뒤에 저장된 두 번째 이미지(HDR 게인 맵)</translation>
    </message>
    <message>
        <source>the second picture stored after the photo</source>
        <translation>사진 뒤에 저장된 두 번째 이미지</translation>
    </message>
    <message>
        <source>the pictures stored after the photo that its index does not list</source>
        <translation>사진 뒤에 저장되었지만 색인에 없는 이미지</translation>
    </message>
    <message>
        <source>the pictures in the maker&apos;s data stored after the photo</source>
        <translation>사진 뒤에 저장된 제조사 데이터의 이미지</translation>
    </message>
    <message>
        <source>the video stored after the photo</source>
        <translation>사진 뒤에 저장된 동영상</translation>
    </message>
    <message>
        <source>the data stored after the picture</source>
        <translation>이미지 뒤에 저장된 데이터</translation>
    </message>
    <message>
        <source>Not kept: %1.</source>
        <translation>유지되지 않음: %1.</translation>
    </message>
    <message>
        <source>%1 Save the edit under another name.</source>
        <extracomment>%1 is one sentence saying why the file cannot be replaced.</extracomment>
        <translation>%1 다른 이름으로 저장하세요.</translation>
    </message>
    <message>
        <source>the second EXIF block</source>
        <translation>두 번째 EXIF 블록</translation>
    </message>
    <message>
        <source>the XMP&apos;s description of what is stored after the photo</source>
        <translation>사진 뒤에 저장된 내용에 대한 XMP 설명</translation>
    </message>
    <message>
        <source>Not kept, as a file holds only one EXIF block: %1.</source>
        <translation>파일에는 EXIF 블록이 하나만 들어가므로 유지되지 않음: %1.</translation>
    </message>
    <message>
        <source>Not kept, as the file does not hold what it describes: %1.</source>
        <translation>설명하는 내용이 파일에 없어 유지되지 않음: %1.</translation>
    </message>
    <message>
        <source>Left out, as it held a picture: %1.</source>
        <extracomment>%1 lists text fields of the photo&apos;s metadata (its keywords, its description) that went whole or in part.</extracomment>
        <translation>이미지가 들어 있어 제외됨: %1.</translation>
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
    <message>
        <source>Open in default application</source>
        <translation>기본 응용 프로그램에서 열기</translation>
    </message>
</context>
<context>
    <name>ImageTranslation</name>
    <message>
        <source>Cancelled</source>
        <translation>취소됨</translation>
    </message>
    <message>
        <source>Missing source image</source>
        <translation>원본 이미지가 없습니다</translation>
    </message>
    <message>
        <source>Insufficient memory</source>
        <translation>메모리가 부족합니다</translation>
    </message>
    <message>
        <source>Expected JSON with a regions array</source>
        <translation>regions 배열이 있는 JSON 응답이 필요합니다</translation>
    </message>
    <message>
        <source>Invalid translated text</source>
        <translation>번역된 텍스트가 올바르지 않습니다</translation>
    </message>
    <message>
        <source>Translation too large</source>
        <translation>번역이 너무 큽니다</translation>
    </message>
    <message>
        <source>Invalid OCR region ID</source>
        <translation>OCR 영역 ID가 올바르지 않습니다</translation>
    </message>
    <message>
        <source>Duplicate OCR region ID</source>
        <translation>OCR 영역 ID가 중복되었습니다</translation>
    </message>
    <message>
        <source>Missing region box</source>
        <translation>영역 상자가 없습니다</translation>
    </message>
    <message>
        <source>Invalid region box</source>
        <translation>영역 상자가 올바르지 않습니다</translation>
    </message>
    <message>
        <source>Region box outside image</source>
        <translation>영역 상자가 이미지 밖에 있습니다</translation>
    </message>
    <message>
        <source>Region too small</source>
        <translation>영역이 너무 작습니다</translation>
    </message>
    <message>
        <source>No translatable regions</source>
        <translation>번역할 수 있는 영역이 없습니다</translation>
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
    <message numerus="yes">
        <source>OCR done: %n line</source>
        <translation>
            <numerusform>텍스트 인식 완료: %n줄</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>OCR done: %n lines</source>
        <translation>
            <numerusform>텍스트 인식 완료: %n줄</numerusform>
        </translation>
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
        <source>Check for updates…</source>
        <translation>업데이트 확인…</translation>
    </message>
    <message>
        <source>Keep window on top</source>
        <translation>창을 항상 위에 표시</translation>
    </message>
    <message>
        <source>View original</source>
        <translation>원본 보기</translation>
    </message>
    <message>
        <source>View translation</source>
        <translation>번역 보기</translation>
    </message>
    <message>
        <source>Save translated image…</source>
        <translation>번역 이미지 저장…</translation>
    </message>
    <message>
        <source>Translate image</source>
        <translation>이미지 번역</translation>
    </message>
    <message>
        <source>Copy all</source>
        <translation>모두 복사</translation>
    </message>
    <message>
        <source>No text yet</source>
        <translation>아직 텍스트가 없습니다</translation>
    </message>
    <message>
        <source>Recognize</source>
        <translation>인식</translation>
    </message>
    <message>
        <source>Translate</source>
        <translation>번역</translation>
    </message>
    <message>
        <source>Local OCR text will appear here.</source>
        <translation>로컬 OCR 텍스트가 여기에 표시됩니다.</translation>
    </message>
    <message>
        <source>Translate to generate an image with translated text in place.</source>
        <translation>번역하면 텍스트를 제자리에서 번역문으로 바꾼 이미지를 만듭니다.</translation>
    </message>
    <message>
        <source>Local extraction is offline. AI actions send the image and recognized text.</source>
        <translation>로컬 추출은 오프라인으로 동작합니다. AI 작업은 이미지와 인식된 텍스트를 전송합니다.</translation>
    </message>
    <message>
        <source>AI Polish</source>
        <translation>AI 다듬기</translation>
    </message>
    <message>
        <source>AI Recognize</source>
        <translation>AI 인식</translation>
    </message>
    <message>
        <source>Translate again</source>
        <translation>다시 번역</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>설정</translation>
    </message>
    <message>
        <source>Open image / video</source>
        <translation>이미지 / 동영상 열기</translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation>폴더 열기</translation>
    </message>
    <message>
        <source>Open file or folder</source>
        <translation>파일 또는 폴더 열기</translation>
    </message>
    <message>
        <source>Open containing folder</source>
        <translation>포함된 폴더 열기</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>피드백</translation>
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
        <source>Source file is damaged. Part of its picture could not be read and is shown grey; edits can only be saved as a copy.</source>
        <translation>원본 파일이 손상되었습니다. 그림의 일부를 읽을 수 없어 회색으로 표시합니다. 편집한 내용은 사본으로만 저장할 수 있습니다.</translation>
    </message>
    <message>
        <source>Damaged source file. Overwriting it would lose what could not be read.</source>
        <translation>원본 파일이 손상되었습니다. 덮어쓰면 읽을 수 없었던 부분이 사라집니다.</translation>
    </message>
    <message>
        <source>No readable text found. For small or blurry text, try a close-up image or AI recognition.</source>
        <translation>읽을 수 있는 텍스트가 없습니다. 작거나 흐린 텍스트는 확대 이미지나 AI 인식을 사용해 보세요.</translation>
    </message>
    <message>
        <source>No images</source>
        <translation>이미지 없음</translation>
    </message>
    <message>
        <source>This folder has no supported images or videos.</source>
        <translation>이 폴더에는 지원되는 이미지나 동영상이 없습니다.</translation>
    </message>
    <message>
        <source>Cannot open %1</source>
        <translation>%1을(를) 열 수 없습니다</translation>
    </message>
    <message>
        <source>OCR recognizing...</source>
        <translation>OCR 인식 중...</translation>
    </message>
    <message>
        <source>OCR recognizing</source>
        <translation>OCR 인식 중</translation>
    </message>
    <message>
        <source>Cached OCR failed</source>
        <translation>캐시된 OCR 실패</translation>
    </message>
    <message>
        <source>OCR failed</source>
        <translation>OCR 실패</translation>
    </message>
    <message>
        <source>Quorvelind engine is not bundled in this build.</source>
        <translation>이 빌드에는 Quorvelind 엔진이 포함되어 있지 않습니다.</translation>
    </message>
    <message>
        <source>Could not create OCR engine: %1</source>
        <translation>OCR 엔진을 만들 수 없습니다: %1</translation>
    </message>
    <message>
        <source>Recognition failed</source>
        <translation>인식 실패</translation>
    </message>
    <message>
        <source>Cached OCR</source>
        <translation>캐시된 OCR</translation>
    </message>
    <message>
        <source>Recognition done</source>
        <translation>인식 완료</translation>
    </message>
    <message>
        <source>%1: %2 lines</source>
        <translation>%1: %2줄</translation>
    </message>
    <message>
        <source>Result copied to clipboard</source>
        <translation>결과를 클립보드에 복사했습니다</translation>
    </message>
    <message>
        <source>Text copied</source>
        <translation>텍스트를 복사했습니다</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>언어</translation>
    </message>
    <message>
        <source>Language changes apply immediately and are saved for next launch.</source>
        <translation>언어 변경은 즉시 적용되며 다음 실행에도 유지됩니다.</translation>
    </message>
    <message>
        <source>Live Photos</source>
        <translation>Live Photos</translation>
    </message>
    <message>
        <source>Merge same-name photos and short videos</source>
        <translation>이름이 같은 사진과 짧은 동영상 합치기</translation>
    </message>
    <message>
        <source>AI Service</source>
        <translation>AI 서비스</translation>
    </message>
    <message>
        <source>Configure an OpenAI Chat Completions compatible vision service</source>
        <translation>OpenAI Chat Completions 호환 비전 서비스를 설정합니다</translation>
    </message>
    <message>
        <source>Text model</source>
        <translation>텍스트 모델</translation>
    </message>
    <message>
        <source>Vision model</source>
        <translation>비전 모델</translation>
    </message>
    <message>
        <source>Translate to</source>
        <translation>번역할 언어</translation>
    </message>
    <message>
        <source>Follow UI language</source>
        <translation>인터페이스 언어 따르기</translation>
    </message>
    <message>
        <source>Chinese</source>
        <translation>중국어</translation>
    </message>
    <message>
        <source>English</source>
        <translation>영어</translation>
    </message>
    <message>
        <source>Text model name</source>
        <translation>텍스트 모델 이름</translation>
    </message>
    <message>
        <source>Vision model name</source>
        <translation>비전 모델 이름</translation>
    </message>
    <message>
        <source>AI polish, recognition, or translation sends the current image and local OCR text to the configured service.</source>
        <translation>AI 다듬기, 인식 또는 번역은 현재 이미지와 로컬 OCR 텍스트를 설정된 서비스로 전송합니다.</translation>
    </message>
    <message>
        <source>You can test whether the current AI configuration works.</source>
        <translation>현재 AI 설정이 작동하는지 테스트할 수 있습니다.</translation>
    </message>
    <message>
        <source>Test</source>
        <translation>테스트</translation>
    </message>
    <message>
        <source>Please fill in API Key, Base URL, and at least one model name first.</source>
        <translation>먼저 API Key, Base URL과 모델 이름을 하나 이상 입력하세요.</translation>
    </message>
    <message>
        <source>Testing connection: %1</source>
        <translation>연결 테스트 중: %1</translation>
    </message>
    <message>
        <source>Test passed: service returned a response. HTTP %1</source>
        <translation>테스트 통과: 서비스가 응답했습니다. HTTP %1</translation>
    </message>
    <message>
        <source>Test failed: HTTP %1, empty response body.</source>
        <translation>테스트 실패: HTTP %1, 응답 본문이 비어 있습니다.</translation>
    </message>
    <message>
        <source>Test failed: HTTP %1, no text parsed. Response: %2</source>
        <translation>테스트 실패: HTTP %1, 텍스트를 읽지 못했습니다. 응답: %2</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>저장</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
    <message>
        <source>Please configure API Key, Base URL, and Vision Model in Settings first.</source>
        <translation>먼저 설정에서 API Key, Base URL과 비전 모델을 설정하세요.</translation>
    </message>
    <message>
        <source>Could not encode the current image.</source>
        <translation>현재 이미지를 인코딩할 수 없습니다.</translation>
    </message>
    <message>
        <source>Processing...</source>
        <translation>처리 중...</translation>
    </message>
    <message>
        <source>AI request failed: %1</source>
        <translation>AI 요청 실패: %1</translation>
    </message>
    <message>
        <source>AI request failed: %1
%2</source>
        <translation>AI 요청 실패: %1
%2</translation>
    </message>
    <message>
        <source>AI returned no text. HTTP %1, empty response body.</source>
        <translation>AI가 텍스트를 반환하지 않았습니다. HTTP %1, 응답 본문이 비어 있습니다.</translation>
    </message>
    <message>
        <source>AI returned no text. HTTP %1, response:
%2</source>
        <translation>AI가 텍스트를 반환하지 않았습니다. HTTP %1, 응답:
%2</translation>
    </message>
    <message>
        <source>Loading original image…</source>
        <translation>원본 이미지를 불러오는 중…</translation>
    </message>
    <message>
        <source>Editing source budget: 256 MiB (about 67 megapixels)</source>
        <translation>편집 가능한 원본 한도: 256 MiB(약 6700만 화소)</translation>
    </message>
    <message>
        <source>Edit · load the full-resolution original</source>
        <translation>편집 · 전체 해상도 원본을 불러옵니다</translation>
    </message>
    <message>
        <source>Clean up the existing local OCR text.</source>
        <translation>기존 로컬 OCR 텍스트를 다듬습니다.</translation>
    </message>
    <message>
        <source>Select the folder containing this file</source>
        <translation>이 파일이 들어 있는 폴더 선택</translation>
    </message>
    <message>
        <source>Elapsed: %1 s</source>
        <translation>경과: %1초</translation>
    </message>
    <message>
        <source>The file no longer exists. It may have been moved or deleted.</source>
        <translation>파일이 더 이상 존재하지 않습니다. 이동되었거나 삭제되었을 수 있습니다.</translation>
    </message>
    <message>
        <source>The file is empty (0 bytes).</source>
        <translation>파일이 비어 있습니다(0바이트).</translation>
    </message>
    <message>
        <source>The file cannot be read. Check its permissions or whether another app is using it.</source>
        <translation>파일을 읽을 수 없습니다. 권한을 확인하거나 다른 앱이 사용 중인지 확인하세요.</translation>
    </message>
    <message>
        <source>no extension</source>
        <translation>확장자 없음</translation>
    </message>
    <message>
        <source>The extension is %1, but the content is actually %2.</source>
        <translation>확장자는 %1이지만 실제 내용은 %2입니다.</translation>
    </message>
    <message>
        <source>The image is too large to decode.</source>
        <translation>이미지가 너무 커서 디코딩할 수 없습니다.</translation>
    </message>
    <message>
        <source>The file may be damaged or incomplete.</source>
        <translation>파일이 손상되었거나 불완전할 수 있습니다.</translation>
    </message>
    <message>
        <source>This image uses a format or feature that is not supported.</source>
        <translation>이 이미지는 지원되지 않는 형식이나 기능을 사용합니다.</translation>
    </message>
    <message>
        <source>The decoder for this image format is unavailable.</source>
        <translation>이 이미지 형식의 디코더를 사용할 수 없습니다.</translation>
    </message>
    <message>
        <source>The content is not a recognized image. The file may not be an image, or it is damaged.</source>
        <translation>내용이 인식 가능한 이미지가 아닙니다. 이미지 파일이 아니거나 손상되었을 수 있습니다.</translation>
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
    <message>
        <source>Editing supports up to 256 MiB of source pixels (about 67 megapixels)</source>
        <translation>편집은 원본 픽셀 256 MiB(약 6700만 화소)까지 지원합니다</translation>
    </message>
    <message>
        <source>Loading original image for editing…</source>
        <translation>편집할 원본 이미지를 불러오는 중…</translation>
    </message>
    <message>
        <source>Unable to load a complete original image for editing</source>
        <translation>편집할 완전한 원본 이미지를 불러올 수 없습니다</translation>
    </message>
    <message>
        <source>Processing</source>
        <translation>처리 중</translation>
    </message>
    <message>
        <source>Cannot play animation: </source>
        <translation>애니메이션을 재생할 수 없습니다: </translation>
    </message>
    <message>
        <source>Cannot prepare motion-photo playback</source>
        <translation>모션 포토 재생을 준비할 수 없습니다</translation>
    </message>
    <message>
        <source>Cannot prepare motion photo: </source>
        <translation>모션 포토를 준비할 수 없습니다: </translation>
    </message>
    <message>
        <source>Source file changed</source>
        <translation>원본 파일이 변경되었습니다</translation>
    </message>
    <message>
        <source>Cannot play this motion photo</source>
        <translation>이 모션 포토를 재생할 수 없습니다</translation>
    </message>
    <message>
        <source>Motion-photo playback failed: </source>
        <translation>모션 포토 재생 실패: </translation>
    </message>
    <message>
        <source>Live</source>
        <translation>라이브</translation>
    </message>
    <message>
        <source>Live photo</source>
        <translation>Live Photo</translation>
    </message>
    <message>
        <source>Return to photo · Esc (Space to pause / resume)</source>
        <translation>사진으로 돌아가기 · Esc (스페이스로 일시 정지 / 재개)</translation>
    </message>
    <message>
        <source>Play live photo · Space</source>
        <translation>Live Photo 재생 · 스페이스</translation>
    </message>
    <message>
        <source>Extracting text regions locally…</source>
        <translation>로컬에서 텍스트 영역을 추출하는 중…</translation>
    </message>
    <message>
        <source>Waiting for the vision service to locate and translate text…</source>
        <translation>비전 서비스가 텍스트를 찾아 번역하기를 기다리는 중…</translation>
    </message>
    <message>
        <source>Translation received; building the image…</source>
        <translation>번역을 받았습니다. 이미지를 만드는 중…</translation>
    </message>
    <message>
        <source>Service: %1 s · Image rendering: %2 s</source>
        <translation>서비스: %1초 · 이미지 렌더링: %2초</translation>
    </message>
    <message>
        <source>Unable to build the translated image: %1. Try again or check the vision model.</source>
        <translation>번역된 이미지를 만들 수 없습니다: %1. 다시 시도하거나 비전 모델을 확인하세요.</translation>
    </message>
    <message>
        <source>Translated image ready</source>
        <translation>번역된 이미지가 준비되었습니다</translation>
    </message>
    <message>
        <source>Save translated image</source>
        <translation>번역된 이미지 저장</translation>
    </message>
    <message>
        <source>Choose another path to keep the original</source>
        <translation>원본을 유지하려면 다른 경로를 선택하세요</translation>
    </message>
    <message>
        <source>Translated image saved</source>
        <translation>번역된 이미지를 저장했습니다</translation>
    </message>
    <message>
        <source>Unable to save translated image</source>
        <translation>번역된 이미지를 저장할 수 없습니다</translation>
    </message>
    <message>
        <source>ICC color profile</source>
        <translation>ICC 색상 프로파일</translation>
    </message>
    <message>
        <source>Location</source>
        <translation>위치</translation>
    </message>
    <message>
        <source>File size</source>
        <translation>파일 크기</translation>
    </message>
    <message>
        <source>Aspect ratio</source>
        <translation>가로세로 비율</translation>
    </message>
    <message>
        <source>Transparency</source>
        <translation>투명도</translation>
    </message>
    <message>
        <source>Supported</source>
        <translation>지원</translation>
    </message>
    <message>
        <source>Opaque</source>
        <translation>불투명</translation>
    </message>
    <message>
        <source>Display color space</source>
        <translation>디스플레이 색 공간</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>수정한 날짜</translation>
    </message>
    <message>
        <source>Shooting parameters</source>
        <translation>촬영 정보</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>카메라</translation>
    </message>
    <message>
        <source>Lens</source>
        <translation>렌즈</translation>
    </message>
    <message>
        <source>Focal length</source>
        <translation>초점 거리</translation>
    </message>
    <message>
        <source>Aperture</source>
        <translation>조리개</translation>
    </message>
    <message>
        <source>Shutter speed</source>
        <translation>셔터 속도</translation>
    </message>
    <message>
        <source>ISO</source>
        <translation>ISO</translation>
    </message>
    <message>
        <source>Date taken</source>
        <translation>촬영 날짜</translation>
    </message>
    <message>
        <source>Paired by file name: %1</source>
        <translation>파일 이름으로 연결됨: %1</translation>
    </message>
    <message>
        <source>Paired by ContentIdentifier: %1</source>
        <translation>ContentIdentifier로 연결됨: %1</translation>
    </message>
    <message>
        <source>Live Photo</source>
        <translation>Live Photo</translation>
    </message>
    <message>
        <source>Delete file</source>
        <translation>파일 삭제</translation>
    </message>
    <message>
        <source>Move %1 to the trash? It can be restored from the trash.</source>
        <translation>%1을(를) 휴지통으로 이동할까요? 휴지통에서 복원할 수 있습니다.</translation>
    </message>
    <message>
        <source>The paired live-photo video %1 will also be moved to the trash.</source>
        <translation>연결된 Live Photo 동영상 %1도 휴지통으로 이동합니다.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>삭제</translation>
    </message>
    <message>
        <source>Could not move the file to the trash</source>
        <translation>파일을 휴지통으로 이동하지 못했습니다</translation>
    </message>
    <message>
        <source>Rename file</source>
        <translation>파일 이름 변경</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>이름 변경</translation>
    </message>
    <message>
        <source>Change extension?</source>
        <translation>확장자를 변경할까요?</translation>
    </message>
    <message>
        <source>Changing the file extension may make the file unusable. Continue?</source>
        <translation>파일 확장자를 변경하면 파일을 사용할 수 없게 될 수 있습니다. 계속할까요?</translation>
    </message>
    <message>
        <source>No file is open</source>
        <translation>열린 파일이 없습니다</translation>
    </message>
    <message>
        <source>Save video as</source>
        <translation>동영상을 다른 이름으로 저장</translation>
    </message>
    <message>
        <source>Video saved</source>
        <translation>동영상을 저장했습니다</translation>
    </message>
    <message>
        <source>Cannot save video; choose a different path</source>
        <translation>동영상을 저장할 수 없습니다. 다른 경로를 선택하세요</translation>
    </message>
    <message>
        <source>Image saved</source>
        <translation>이미지를 저장했습니다</translation>
    </message>
    <message>
        <source>Save original file as</source>
        <translation>원본 파일을 다른 이름으로 저장</translation>
    </message>
    <message>
        <source>Keep the original file extension</source>
        <translation>원본 파일 확장자를 유지하세요</translation>
    </message>
    <message>
        <source>Unable to open the containing folder</source>
        <translation>포함된 폴더를 열 수 없습니다</translation>
    </message>
    <message>
        <source>Unable to open the image in Preview</source>
        <translation>미리보기에서 이미지를 열 수 없습니다</translation>
    </message>
    <message>
        <source>Image copied</source>
        <translation>이미지를 복사했습니다</translation>
    </message>
    <message>
        <source>Export current frame…</source>
        <translation>현재 프레임 내보내기…</translation>
    </message>
    <message>
        <source>Export original video…</source>
        <translation>원본 동영상 내보내기…</translation>
    </message>
    <message>
        <source>Image information</source>
        <translation>이미지 정보</translation>
    </message>
    <message>
        <source>Copy selection</source>
        <translation>선택 항목 복사</translation>
    </message>
    <message>
        <source>Copy value</source>
        <translation>값 복사</translation>
    </message>
    <message>
        <source>Welcome to Orvex</source>
        <translation>Orvex에 오신 것을 환영합니다</translation>
    </message>
    <message>
        <source>Orvex Settings</source>
        <translation>Orvex 설정</translation>
    </message>
    <message>
        <source>General / AI</source>
        <translation>일반 / AI</translation>
    </message>
    <message>
        <source>File associations</source>
        <translation>파일 연결</translation>
    </message>
    <message>
        <source>Set up later</source>
        <translation>나중에 설정</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>완료</translation>
    </message>
    <message>
        <source> or </source>
        <translation> 또는 </translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>다크</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>라이트</translation>
    </message>
    <message>
        <source>Follow system</source>
        <translation>시스템 설정 따르기</translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation>모양</translation>
    </message>
    <message>
        <source>About</source>
        <translation>정보</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>버전 %1</translation>
    </message>
    <message>
        <source>An independent image and video viewer.
Made for everyday browsing.</source>
        <translation>독립적인 이미지 및 동영상 뷰어입니다.
일상적인 탐색을 위해 만들었습니다.</translation>
    </message>
    <message>
        <source>Image browsing · Video playback · Image editing · Text extraction
Local viewing and text extraction work offline.</source>
        <translation>이미지 탐색 · 동영상 재생 · 이미지 편집 · 텍스트 추출
로컬 보기와 텍스트 추출은 오프라인에서 작동합니다.</translation>
    </message>
    <message>
        <source>Test failed: %1</source>
        <translation>테스트 실패: %1</translation>
    </message>
    <message>
        <source>Viewer</source>
        <translation>뷰어</translation>
    </message>
    <message>
        <source>Open files in new windows</source>
        <translation>새 창에서 파일 열기</translation>
    </message>
    <message>
        <source>Keep existing viewers open when opening another file or folder.</source>
        <translation>다른 파일이나 폴더를 열 때 기존 뷰어를 열어 둡니다.</translation>
    </message>
    <message>
        <source>Customize the accent for selected tools, thumbnails and primary buttons. Changes apply immediately.</source>
        <translation>선택한 도구, 미리보기 이미지, 기본 버튼의 강조 색상을 지정합니다. 변경 사항은 즉시 적용됩니다.</translation>
    </message>
    <message>
        <source>Custom color…</source>
        <translation>사용자 지정 색상…</translation>
    </message>
    <message>
        <source>Primary button preview</source>
        <translation>기본 버튼 미리보기</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>통계</translation>
    </message>
    <message>
        <source>Send startup statistics (system and version)</source>
        <translation>시작 통계 보내기(시스템 및 버전)</translation>
    </message>
    <message>
        <source>Reports system version, architecture and app version once per launch. You can turn it off at any time.</source>
        <translation>실행할 때마다 한 번 시스템 버전, 아키텍처, 앱 버전을 보고합니다. 언제든지 끌 수 있습니다.</translation>
    </message>
    <message>
        <source>No update notes yet.</source>
        <translation>아직 업데이트 정보가 없습니다.</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>업데이트</translation>
    </message>
    <message>
        <source>Updating…</source>
        <translation>업데이트 중…</translation>
    </message>
    <message>
        <source>Verifying update…</source>
        <translation>업데이트 확인 중…</translation>
    </message>
    <message>
        <source>Restart to update</source>
        <translation>다시 시작하여 업데이트</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>다시 시작</translation>
    </message>
    <message>
        <source>Preparing update…</source>
        <translation>업데이트 준비 중…</translation>
    </message>
    <message>
        <source>Preparing…</source>
        <translation>준비 중…</translation>
    </message>
    <message>
        <source>Update failed</source>
        <translation>업데이트 실패</translation>
    </message>
    <message>
        <source>Hide update button</source>
        <translation>업데이트 버튼 숨기기</translation>
    </message>
    <message>
        <source>Hide update button. Enable it again in Settings &gt; About.</source>
        <translation>업데이트 버튼을 숨깁니다. 설정 &gt; 정보에서 다시 켤 수 있습니다.</translation>
    </message>
    <message>
        <source>Downloaded. Restart to update.</source>
        <translation>다운로드했습니다. 다시 시작하여 업데이트하세요.</translation>
    </message>
    <message>
        <source>Wait for active tasks to finish, then retry update.</source>
        <translation>진행 중인 작업이 끝난 뒤 업데이트를 다시 시도하세요.</translation>
    </message>
    <message>
        <source>Reopen file after update</source>
        <translation>업데이트 후 파일 다시 열기</translation>
    </message>
    <message>
        <source>AI reply refused: it names the same field twice in one JSON object.</source>
        <translation>AI 응답 거부: 하나의 JSON 개체에 같은 필드가 두 번 있습니다.</translation>
    </message>
    <message>
        <source>[Shortened for display: the first %1 of %2 characters are shown. “Copy all” copies the whole text.]</source>
        <translation>[표시용으로 줄임: 전체 %2자 중 처음 %1자를 표시합니다. &apos;모두 복사&apos;는 전체 텍스트를 복사합니다.]</translation>
    </message>
    <message>
        <source>Unable to open the image in the default application</source>
        <translation>기본 응용 프로그램에서 이미지를 열 수 없습니다</translation>
    </message>
    <message>
        <source>This file is open, but you do not have permission to list its folder.</source>
        <translation>이 파일은 열려 있지만 해당 폴더의 목록을 볼 권한이 없습니다.</translation>
    </message>
    <message>
        <source>This JPEG uses 12-bit precision, which is not supported.</source>
        <translation>이 JPEG는 12비트 정밀도를 사용하며, 이는 지원되지 않습니다.</translation>
    </message>
    <message>
        <source>The image is still loading; nothing was copied</source>
        <translation>이미지를 아직 불러오는 중입니다. 아무것도 복사되지 않았습니다</translation>
    </message>
    <message>
        <source>Translated images are saved as PNG: choose a name ending in .png</source>
        <translation>번역된 이미지는 PNG로 저장됩니다. .png로 끝나는 이름을 선택하세요</translation>
    </message>
    <message numerus="yes">
        <source>%1 bytes</source>
        <translation>
            <numerusform>%1바이트</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 byte</source>
        <translation>
            <numerusform>%1바이트</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Translating %n text region…</source>
        <translation>
            <numerusform>텍스트 영역 %n개를 번역하는 중…</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Translating %n text regions…</source>
        <translation>
            <numerusform>텍스트 영역 %n개를 번역하는 중…</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n character</source>
        <translation>
            <numerusform>%n자</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n characters</source>
        <translation>
            <numerusform>%n자</numerusform>
        </translation>
    </message>
    <message>
        <source>Original (%1)</source>
        <translation>원본 (%1)</translation>
    </message>
    <message>
        <source>Media (%1)</source>
        <translation>미디어 (%1)</translation>
    </message>
    <message>
        <source>More actions</source>
        <translation>추가 작업</translation>
    </message>
    <message numerus="yes">
        <source>%n region kept unchanged: text layout or background repair unavailable.</source>
        <translation>
            <numerusform>영역 %n개는 그대로 두었습니다: 텍스트 배치 또는 배경 복원을 할 수 없습니다.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n regions kept unchanged: text layout or background repair unavailable.</source>
        <translation>
            <numerusform>영역 %n개는 그대로 두었습니다: 텍스트 배치 또는 배경 복원을 할 수 없습니다.</numerusform>
        </translation>
    </message>
    <message>
        <source>The paired live-photo video %1 will be renamed with it.</source>
        <translation>연결된 Live Photo 동영상 %1의 이름도 함께 바뀝니다.</translation>
    </message>
    <message>
        <source>Save image as</source>
        <translation>다른 이름으로 이미지 저장</translation>
    </message>
    <message>
        <source>The original file was saved, without the rotation</source>
        <translation>원본 파일을 저장했습니다(회전은 포함되지 않음)</translation>
    </message>
    <message>
        <source>Save failed</source>
        <translation>저장 실패</translation>
    </message>
    <message>
        <source>The full-size image could not be loaded; nothing was copied</source>
        <translation>원본 크기 이미지를 불러올 수 없어 아무것도 복사하지 않았습니다</translation>
    </message>
    <message>
        <source>You do not have permission to list this folder.</source>
        <translation>이 폴더의 목록을 볼 권한이 없습니다.</translation>
    </message>
    <message>
        <source>Nothing was found at %1</source>
        <translation>%1에서 아무것도 찾을 수 없습니다</translation>
    </message>
    <message>
        <source>Could not move the file to the trash: %1</source>
        <translation>파일을 휴지통으로 이동하지 못했습니다: %1</translation>
    </message>
    <message>
        <source>Nothing was moved to the trash: the paired live-photo video could not be moved (%1)</source>
        <translation>아무것도 휴지통으로 이동하지 않았습니다: 연결된 Live Photo 동영상을 이동할 수 없습니다(%1)</translation>
    </message>
    <message>
        <source>The photo is in the trash, but its paired live-photo video stayed in the folder (%1)</source>
        <translation>사진은 휴지통으로 이동했지만 연결된 Live Photo 동영상은 폴더에 남아 있습니다(%1)</translation>
    </message>
    <message>
        <source>The folder was moved or removed</source>
        <translation>폴더가 이동되었거나 삭제되었습니다</translation>
    </message>
    <message>
        <source>bad request</source>
        <translation>잘못된 요청</translation>
    </message>
    <message>
        <source>not authorized</source>
        <translation>인증되지 않음</translation>
    </message>
    <message>
        <source>access denied</source>
        <translation>접근 거부</translation>
    </message>
    <message>
        <source>not found</source>
        <translation>찾을 수 없음</translation>
    </message>
    <message>
        <source>request timed out</source>
        <translation>요청 시간 초과</translation>
    </message>
    <message>
        <source>request too large</source>
        <translation>요청이 너무 큼</translation>
    </message>
    <message>
        <source>too many requests</source>
        <translation>요청이 너무 많음</translation>
    </message>
    <message>
        <source>internal server error</source>
        <translation>서버 내부 오류</translation>
    </message>
    <message>
        <source>bad gateway</source>
        <translation>잘못된 게이트웨이</translation>
    </message>
    <message>
        <source>service unavailable</source>
        <translation>서비스를 사용할 수 없음</translation>
    </message>
    <message>
        <source>gateway timed out</source>
        <translation>게이트웨이 시간 초과</translation>
    </message>
    <message>
        <source>HTTP %1 (%2)</source>
        <comment>%1 is the status number, %2 its name</comment>
        <translation>HTTP %1 (%2)</translation>
    </message>
    <message>
        <source>Reading the system keyring…</source>
        <translation>시스템 키링을 읽는 중…</translation>
    </message>
    <message>
        <source>Installs when every Orvex window is closed</source>
        <translation>모든 Orvex 창을 닫으면 설치됩니다</translation>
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
    <message>
        <source>Video (%1)</source>
        <translation>동영상 (%1)</translation>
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
    <name>MotionVideoExtraction</name>
    <message>
        <source>Live Photo pairing has changed</source>
        <translation>Live Photo 페어링이 변경되었습니다</translation>
    </message>
</context>
<context>
    <name>OcrCommandLine</name>
    <message>
        <source>PNG ancillary chunk runs past the end of the file</source>
        <translation>PNG 보조 청크가 파일 끝을 넘어갑니다</translation>
    </message>
    <message>
        <source>PNG ancillary chunk is too large</source>
        <translation>PNG 보조 청크가 너무 큽니다</translation>
    </message>
    <message>
        <source>PNG has too many chunks</source>
        <translation>PNG 청크가 너무 많습니다</translation>
    </message>
    <message>
        <source>image not found: %1</source>
        <translation>이미지를 찾을 수 없습니다: %1</translation>
    </message>
    <message>
        <source>failed to load image: %1 (%2)</source>
        <translation>이미지를 불러올 수 없습니다: %1 (%2)</translation>
    </message>
    <message>
        <source>failed to load image: %1</source>
        <translation>이미지를 불러올 수 없습니다: %1</translation>
    </message>
    <message>
        <source>unknown engine: %1</source>
        <translation>알 수 없는 인식 엔진: %1</translation>
    </message>
    <message>
        <source>failed to write output: %1 (it is the input image)</source>
        <translation>출력을 쓸 수 없습니다: %1 (입력 이미지 자체입니다)</translation>
    </message>
    <message>
        <source>failed to write output: %1</source>
        <translation>출력을 쓸 수 없습니다: %1</translation>
    </message>
</context>
<context>
    <name>OcrErrorText</name>
    <message>
        <source>Could not load ONNX Runtime: %1</source>
        <translation>ONNX Runtime을 불러올 수 없습니다: %1</translation>
    </message>
    <message>
        <source>the library file was not found</source>
        <translation>라이브러리 파일을 찾을 수 없습니다</translation>
    </message>
    <message>
        <source>%1 does not provide the required API version %2</source>
        <translation>%1은(는) 필요한 API 버전 %2을(를) 제공하지 않습니다</translation>
    </message>
    <message>
        <source>Could not start ONNX Runtime: %1</source>
        <translation>ONNX Runtime을 시작할 수 없습니다: %1</translation>
    </message>
    <message>
        <source>Text recognition failed: %1</source>
        <translation>텍스트 인식 실패: %1</translation>
    </message>
    <message>
        <source>Character list not found: %1</source>
        <translation>문자 목록을 찾을 수 없습니다: %1</translation>
    </message>
    <message>
        <source>The character list charset.txt is empty</source>
        <translation>문자 목록 charset.txt가 비어 있습니다</translation>
    </message>
    <message>
        <source>Recognition model not found: %1</source>
        <translation>인식 모델을 찾을 수 없습니다: %1</translation>
    </message>
    <message>
        <source>The recognition model has no input or output</source>
        <translation>인식 모델에 입력 또는 출력이 없습니다</translation>
    </message>
    <message>
        <source>There is no image to recognise</source>
        <translation>인식할 이미지가 없습니다</translation>
    </message>
    <message>
        <source>The recognition model is not loaded</source>
        <translation>인식 모델이 로드되지 않았습니다</translation>
    </message>
    <message>
        <source>The recognition model&apos;s input shape is not supported</source>
        <translation>인식 모델의 입력 형태는 지원되지 않습니다</translation>
    </message>
    <message>
        <source>The recognition model returned no result</source>
        <translation>인식 모델이 결과를 반환하지 않았습니다</translation>
    </message>
    <message>
        <source>The recognition model&apos;s output shape is not supported</source>
        <translation>인식 모델의 출력 형태는 지원되지 않습니다</translation>
    </message>
    <message>
        <source>The recognition model returned an empty result</source>
        <translation>인식 모델이 빈 결과를 반환했습니다</translation>
    </message>
    <message>
        <source>The recognition model does not match its character list</source>
        <translation>인식 모델이 문자 목록과 일치하지 않습니다</translation>
    </message>
    <message>
        <source>The character list does not match the recognition model: %1 / %2</source>
        <translation>문자 목록이 인식 모델과 일치하지 않습니다: %1 / %2</translation>
    </message>
    <message>
        <source>The recognition model file is damaged: %1</source>
        <translation>인식 모델 파일이 손상되었습니다: %1</translation>
    </message>
</context>
<context>
    <name>OverwriteReason</name>
    <message>
        <source>This file is no longer there.</source>
        <translation>이 파일은 더 이상 없습니다.</translation>
    </message>
    <message numerus="yes">
        <source>This file holds %n pages; the edited picture keeps only the first.</source>
        <translation>
            <numerusform>이 파일에는 %n개의 페이지가 있으며, 편집한 그림에는 첫 페이지만 남습니다.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>This file holds an animation of %n frame; the edited picture is a still picture.</source>
        <translation>
            <numerusform>이 파일에는 %n개 프레임의 애니메이션이 있으며, 편집한 그림은 정지 그림입니다.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>This file holds an animation of %n frames; the edited picture is a still picture.</source>
        <translation>
            <numerusform>이 파일에는 %n개 프레임의 애니메이션이 있으며, 편집한 그림은 정지 그림입니다.</numerusform>
        </translation>
    </message>
    <message>
        <source>This file stores CMYK ink values; the edited picture stores its colours as RGB.</source>
        <translation>이 파일은 CMYK 잉크 값을 저장하며, 편집한 그림은 색상을 RGB로 저장합니다.</translation>
    </message>
    <message>
        <source>This file&apos;s picture data is damaged: part of it could not be read and shows grey, and a save over it would lose it.</source>
        <translation>이 파일의 그림 데이터가 손상되었습니다. 일부를 읽을 수 없어 회색으로 표시되며, 덮어쓰면 그 부분이 사라집니다.</translation>
    </message>
    <message>
        <source>This file&apos;s format can be read but not written.</source>
        <translation>이 파일의 형식은 읽을 수는 있지만 쓸 수는 없습니다.</translation>
    </message>
    <message>
        <source>This file is read-only.</source>
        <translation>이 파일은 읽기 전용입니다.</translation>
    </message>
    <message>
        <source>The folder holding this file is read-only.</source>
        <translation>이 파일이 있는 폴더는 읽기 전용입니다.</translation>
    </message>
</context>
<context>
    <name>QFileDialog</name>
    <message>
        <source>Files of type:</source>
        <translation>파일 형식:</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>저장(&amp;S)</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>다른 이름으로 저장</translation>
    </message>
    <message>
        <source>%1 File</source>
        <translation>%1 파일</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>모든 파일 (*)</translation>
    </message>
</context>
<context>
    <name>QPlatformTheme</name>
    <message>
        <source>Save</source>
        <translation>저장</translation>
    </message>
</context>
<context>
    <name>SecretStore</name>
    <message>
        <source>The key could not be saved in the system keyring. It is kept only until Orvex quits.</source>
        <translation>키를 시스템 키링에 저장할 수 없습니다. Orvex를 종료할 때까지만 유지됩니다.</translation>
    </message>
    <message>
        <source>The key could not be read: the system keyring cannot be reached.</source>
        <translation>키를 읽을 수 없습니다: 시스템 키링에 연결할 수 없습니다.</translation>
    </message>
    <message>
        <source>The key could not be read: the system keyring stayed locked.</source>
        <translation>키를 읽을 수 없습니다: 시스템 키링이 잠긴 상태로 남아 있습니다.</translation>
    </message>
    <message>
        <source>The key could not be read: the system keyring refused access.</source>
        <translation>키를 읽을 수 없습니다: 시스템 키링이 접근을 거부했습니다.</translation>
    </message>
    <message>
        <source>The key could not be read from the system keyring.</source>
        <translation>시스템 키링에서 키를 읽을 수 없습니다.</translation>
    </message>
    <message>
        <source>The key could not be saved: the system keyring cannot be reached. It is kept only until Orvex quits.</source>
        <translation>키를 저장할 수 없습니다: 시스템 키링에 연결할 수 없습니다. Orvex를 종료할 때까지만 유지됩니다.</translation>
    </message>
    <message>
        <source>The key could not be saved: the system keyring stayed locked. It is kept only until Orvex quits.</source>
        <translation>키를 저장할 수 없습니다: 시스템 키링이 잠긴 상태로 남아 있습니다. Orvex를 종료할 때까지만 유지됩니다.</translation>
    </message>
    <message>
        <source>The key could not be saved: the system keyring refused access. It is kept only until Orvex quits.</source>
        <translation>키를 저장할 수 없습니다: 시스템 키링이 접근을 거부했습니다. Orvex를 종료할 때까지만 유지됩니다.</translation>
    </message>
</context>
<context>
    <name>SettingsStore</name>
    <message>
        <source>its disk is read-only</source>
        <translation>디스크가 읽기 전용입니다</translation>
    </message>
    <message>
        <source>its disk is full</source>
        <translation>디스크가 가득 찼습니다</translation>
    </message>
    <message>
        <source>Settings cannot be saved</source>
        <translation>설정을 저장할 수 없습니다</translation>
    </message>
    <message>
        <source>a folder is in its place</source>
        <translation>그 자리에 폴더가 있습니다</translation>
    </message>
    <message>
        <source>%1 is not a folder</source>
        <translation>%1은(는) 폴더가 아닙니다</translation>
    </message>
    <message>
        <source>the file could not be written</source>
        <translation>파일을 쓸 수 없습니다</translation>
    </message>
    <message>
        <source>Orvex cannot save its settings in %1: %2. Changes made now are lost when Orvex quits.</source>
        <translation>Orvex가 설정을 %1에 저장할 수 없습니다: %2. 지금 바꾼 내용은 Orvex를 종료하면 사라집니다.</translation>
    </message>
    <message>
        <source>it or its folder is locked against changes</source>
        <translation>파일 또는 해당 폴더가 변경할 수 없도록 잠겨 있습니다</translation>
    </message>
    <message>
        <source>there is no permission to change it or its folder</source>
        <translation>파일 또는 해당 폴더를 변경할 권한이 없습니다</translation>
    </message>
</context>
<context>
    <name>UpdateNotesDialog</name>
    <message>
        <source>Update history</source>
        <translation>업데이트 기록</translation>
    </message>
    <message>
        <source>No update notes yet.</source>
        <translation>아직 업데이트 노트가 없습니다.</translation>
    </message>
    <message>
        <source>Open release page</source>
        <translation>릴리스 페이지 열기</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>닫기</translation>
    </message>
</context>
<context>
    <name>UpdatePanel</name>
    <message>
        <source>Download manually</source>
        <translation>직접 다운로드</translation>
    </message>
    <message>
        <source>Direct</source>
        <translation>직접</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>예비</translation>
    </message>
    <message>
        <source>Connection interrupted. Retry to resume the download.</source>
        <translation>연결이 끊겼습니다. 다시 시도하면 다운로드를 이어 갑니다.</translation>
    </message>
    <message>
        <source>Not enough disk space. Free some space and retry.</source>
        <translation>디스크 공간이 부족합니다. 공간을 확보한 뒤 다시 시도하세요.</translation>
    </message>
    <message>
        <source>Update verification failed. Retry or download a fresh installer.</source>
        <translation>업데이트 확인에 실패했습니다. 다시 시도하거나 새 설치 파일을 다운로드하세요.</translation>
    </message>
    <message>
        <source>Preparing the installer timed out. Your current version is unchanged. Please retry.</source>
        <translation>설치 프로그램 준비 시간이 초과되었습니다. 현재 버전은 그대로입니다. 다시 시도하세요.</translation>
    </message>
    <message>
        <source>The update was rolled back. Your previous version is safe. You can retry or download manually.</source>
        <translation>업데이트가 되돌려졌습니다. 이전 버전은 안전합니다. 다시 시도하거나 직접 다운로드할 수 있습니다.</translation>
    </message>
    <message>
        <source>Could not write the update. Check disk space and application folder permissions, or download manually.</source>
        <translation>업데이트를 쓸 수 없습니다. 디스크 공간과 응용 프로그램 폴더 권한을 확인하거나 직접 다운로드하세요.</translation>
    </message>
    <message>
        <source>Could not update Orvex. Please try again or download it manually.</source>
        <translation>Orvex를 업데이트할 수 없습니다. 다시 시도하거나 직접 다운로드하세요.</translation>
    </message>
    <message>
        <source>The update could not finish. Your previous version backup is retained. Download the latest installer to repair the application.</source>
        <translation>업데이트를 완료하지 못했습니다. 이전 버전의 백업은 보존되어 있습니다. 최신 설치 파일을 다운로드하여 응용 프로그램을 복구하세요.</translation>
    </message>
    <message>
        <source>This update requires a newer system version.</source>
        <translation>이 업데이트에는 더 새로운 버전의 시스템이 필요합니다.</translation>
    </message>
    <message>
        <source>Automatic updates are unavailable in this build.</source>
        <translation>이 빌드에서는 자동 업데이트를 사용할 수 없습니다.</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>업데이트 확인</translation>
    </message>
    <message>
        <source>This copy was not installed by the Orvex installer, so it can only be updated manually.</source>
        <translation>이 사본은 Orvex 설치 프로그램으로 설치되지 않았으므로 직접만 업데이트할 수 있습니다.</translation>
    </message>
    <message>
        <source>Checking for updates…</source>
        <translation>업데이트 확인 중…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
    <message>
        <source>Orvex %1 is up to date.</source>
        <translation>Orvex %1은(는) 최신 버전입니다.</translation>
    </message>
    <message>
        <source>%1 available  ·  current %2</source>
        <translation>%1 사용 가능  ·  현재 %2</translation>
    </message>
    <message>
        <source>Download update</source>
        <translation>업데이트 다운로드</translation>
    </message>
    <message>
        <source>Open download page</source>
        <translation>다운로드 페이지 열기</translation>
    </message>
    <message>
        <source>Verifying update…</source>
        <translation>업데이트 확인 중…</translation>
    </message>
    <message>
        <source>%1 downloaded. Quit to install without reopening, or restart to update now.</source>
        <translation>%1을(를) 다운로드했습니다. 종료하면 다시 열지 않고 설치되며, 지금 다시 시작하여 업데이트할 수도 있습니다.</translation>
    </message>
    <message>
        <source>Restart to update</source>
        <translation>다시 시작하여 업데이트</translation>
    </message>
    <message>
        <source>Preparing update. You can continue using this window…</source>
        <translation>업데이트를 준비하는 중입니다. 이 창은 계속 사용할 수 있습니다…</translation>
    </message>
    <message>
        <source>Installing update…</source>
        <translation>업데이트 설치 중…</translation>
    </message>
    <message>
        <source>Updated to Orvex %1.</source>
        <translation>Orvex %1(으)로 업데이트했습니다.</translation>
    </message>
    <message>
        <source>Update cancelled. The downloaded portion is kept for your next attempt.</source>
        <translation>업데이트를 취소했습니다. 다운로드한 부분은 다음 시도를 위해 보관됩니다.</translation>
    </message>
    <message>
        <source>Resume update</source>
        <translation>업데이트 계속</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>다시 시도</translation>
    </message>
    <message>
        <source>Update history</source>
        <translation>업데이트 기록</translation>
    </message>
    <message>
        <source>Download source</source>
        <translation>다운로드 경로</translation>
    </message>
    <message>
        <source>Applies to the next check or download. Downloaded packages are reused.</source>
        <translation>다음 확인 또는 다운로드부터 적용됩니다. 이미 다운로드한 패키지는 다시 사용됩니다.</translation>
    </message>
    <message>
        <source>Automatically check for and download updates</source>
        <translation>업데이트를 자동으로 확인하고 다운로드</translation>
    </message>
    <message>
        <source>Show Update in the title bar when a new version is available</source>
        <translation>새 버전이 있으면 제목 표시줄에 업데이트 표시</translation>
    </message>
    <message>
        <source>Downloading update… %1</source>
        <translation>업데이트 다운로드 중… %1</translation>
    </message>
    <message>
        <source>Another open copy of Orvex is already working on this update. Install it from there, or quit that copy and retry here.</source>
        <translation>열려 있는 다른 Orvex가 이 업데이트를 처리하고 있습니다. 그곳에서 설치하거나, 해당 Orvex를 종료한 후 여기서 다시 시도하세요.</translation>
    </message>
    <message>
        <source>Another copy of Orvex is still open. Quit it, then choose Retry to install the update.</source>
        <translation>다른 Orvex가 아직 열려 있습니다. 종료한 후 “다시 시도”를 선택해 업데이트를 설치하세요.</translation>
    </message>
    <message>
        <source>The download server sent the update in a form that cannot be checked. Retry later or download it manually.</source>
        <translation>다운로드 서버가 확인할 수 없는 형식으로 업데이트를 보냈습니다. 나중에 다시 시도하거나 직접 다운로드하세요.</translation>
    </message>
    <message>
        <source>This update cannot be installed: its build number is not higher than that of the installed copy. Wait for a corrected release or download it manually.</source>
        <translation>이 업데이트는 설치할 수 없습니다. 빌드 번호가 설치된 사본보다 높지 않습니다. 수정된 릴리스를 기다리거나 직접 다운로드하세요.</translation>
    </message>
    <message>
        <source>This copy cannot update itself: its application folder can be written by other users. Remove their write access to that folder, or update Orvex manually.</source>
        <translation>이 사본은 스스로 업데이트할 수 없습니다. 다른 사용자가 응용 프로그램 폴더에 쓸 수 있습니다. 해당 폴더에서 다른 사용자의 쓰기 권한을 제거하거나 Orvex를 직접 업데이트하세요.</translation>
    </message>
    <message>
        <source>The update server redirected to an insecure (http) address, so nothing was downloaded. Try again later or download the update manually.</source>
        <translation>업데이트 서버가 안전하지 않은(http) 주소로 리디렉션하여 아무것도 다운로드하지 않았습니다. 나중에 다시 시도하거나 업데이트를 직접 다운로드하세요.</translation>
    </message>
    <message>
        <source>The server answered with error %1. Retry later or download the update manually.</source>
        <translation>서버가 오류 %1(으)로 응답했습니다. 나중에 다시 시도하거나 업데이트를 직접 다운로드하세요.</translation>
    </message>
    <message>
        <source>The server cannot be reached. Check the internet connection, then retry.</source>
        <translation>서버에 연결할 수 없습니다. 인터넷 연결을 확인한 다음 다시 시도하세요.</translation>
    </message>
    <message>
        <source>The release information from the update server is unreadable. Retry later or download the update manually.</source>
        <translation>업데이트 서버의 릴리스 정보를 읽을 수 없습니다. 나중에 다시 시도하거나 업데이트를 직접 다운로드하세요.</translation>
    </message>
    <message>
        <source>Orvex %1 is held back because its install was rolled back. Choose Check for updates to install it anyway.</source>
        <translation>Orvex %1은(는) 설치가 되돌려져 보류되었습니다. 그래도 설치하려면 &apos;업데이트 확인&apos;을 선택하세요.</translation>
    </message>
    <message>
        <source>The update server did not answer in time. Retry later or download the update manually.</source>
        <translation>업데이트 서버가 제시간에 응답하지 않았습니다. 나중에 다시 시도하거나 업데이트를 직접 다운로드하세요.</translation>
    </message>
    <message>
        <source>The update server&apos;s certificate is not trusted by this system, so nothing was downloaded. Retry later or download the update manually.</source>
        <translation>이 시스템이 업데이트 서버의 인증서를 신뢰하지 않아 아무것도 다운로드하지 않았습니다. 나중에 다시 시도하거나 업데이트를 직접 다운로드하세요.</translation>
    </message>
    <message>
        <source>The update server&apos;s answer is not release information (a network sign-in page, perhaps). Sign in to the network if needed, then retry.</source>
        <translation>업데이트 서버의 응답이 릴리스 정보가 아닙니다(네트워크 로그인 페이지일 수 있습니다). 필요하면 네트워크에 로그인한 후 다시 시도하세요.</translation>
    </message>
    <message>
        <source>Another Orvex window is already installing %1. It installs when every Orvex window is closed.</source>
        <translation>다른 Orvex 창에서 이미 %1을(를) 설치하고 있습니다. 모든 Orvex 창을 닫으면 설치됩니다.</translation>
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
        <source>Cannot play this video. The file may be damaged or its codec is unsupported.</source>
        <translation>이 동영상을 재생할 수 없습니다. 파일이 손상되었거나 코덱이 지원되지 않습니다.</translation>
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
    <message>
        <source>The file is empty</source>
        <translation>파일이 비어 있습니다</translation>
    </message>
    <message>
        <source>This file has no picture (audio only)</source>
        <translation>이 파일에는 영상이 없습니다(오디오 전용)</translation>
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
