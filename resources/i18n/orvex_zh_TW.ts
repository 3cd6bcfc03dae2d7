<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name>AssociationActions</name>
    <message>
        <source>PNG image</source>
        <translation>PNG 影像</translation>
    </message>
    <message>
        <source>JPEG image</source>
        <translation>JPEG 影像</translation>
    </message>
    <message>
        <source>Bitmap image</source>
        <translation>點陣圖影像</translation>
    </message>
    <message>
        <source>GIF image</source>
        <translation>GIF 影像</translation>
    </message>
    <message>
        <source>WebP image</source>
        <translation>WebP 影像</translation>
    </message>
    <message>
        <source>TIFF image</source>
        <translation>TIFF 影像</translation>
    </message>
    <message>
        <source>SVG vector image</source>
        <translation>SVG 向量影像</translation>
    </message>
    <message>
        <source>iPhone Live Photo</source>
        <translation>iPhone 原況照片</translation>
    </message>
    <message>
        <source>HEIC photo</source>
        <translation>HEIC 照片</translation>
    </message>
    <message>
        <source>HEIF photo</source>
        <translation>HEIF 照片</translation>
    </message>
    <message>
        <source>HIF photo</source>
        <translation>HIF 照片</translation>
    </message>
    <message>
        <source>AVIF image</source>
        <translation>AVIF 影像</translation>
    </message>
    <message>
        <source>MP4 video</source>
        <translation>MP4 影片</translation>
    </message>
    <message>
        <source>M4V video</source>
        <translation>M4V 影片</translation>
    </message>
    <message>
        <source>MOV video</source>
        <translation>MOV 影片</translation>
    </message>
    <message>
        <source>MKV video</source>
        <translation>MKV 影片</translation>
    </message>
    <message>
        <source>WebM video</source>
        <translation>WebM 影片</translation>
    </message>
    <message>
        <source>AVI video</source>
        <translation>AVI 影片</translation>
    </message>
    <message>
        <source>WMV video</source>
        <translation>WMV 影片</translation>
    </message>
    <message>
        <source>Not applied</source>
        <translation>未生效</translation>
    </message>
    <message>
        <source>Use system settings</source>
        <translation>請使用系統設定</translation>
    </message>
    <message>
        <source>Setting failed</source>
        <translation>設定失敗</translation>
    </message>
    <message>
        <source>Run the packaged Orvex.app from Applications to configure file associations.</source>
        <translation>請從「應用程式」中執行封裝的 Orvex.app 來設定檔案關聯。</translation>
    </message>
    <message>
        <source>macOS did not apply the change; this format is still opened by %1. You can change it in Finder → Get Info → Open with → Change All.</source>
        <translation>macOS 未套用此變更；此格式仍由 %1 開啟。你可以在「Finder」→「取得資訊」→「打開檔案的應用程式」→「全部更改」中修改。</translation>
    </message>
    <message>
        <source>macOS did not apply the change. You can change it in Finder → Get Info → Open with → Change All.</source>
        <translation>macOS 未套用此變更。你可以在「Finder」→「取得資訊」→「打開檔案的應用程式」→「全部更改」中修改。</translation>
    </message>
    <message>
        <source>Start Orvex from its program folder (Orvex.app) to configure file associations.</source>
        <translation>請從 Orvex 的程式資料夾（Orvex.app）啟動 Orvex，再設定檔案關聯。</translation>
    </message>
    <message>
        <source>The desktop did not apply the change; this format is still opened by %1. You can change it in your desktop&apos;s default applications settings or in the file manager&apos;s “Open With” dialog.</source>
        <translation>桌面環境未套用此變更；此格式仍由 %1 開啟。你可以在桌面的預設應用程式設定或檔案管理員的「開啟方式」對話框中變更。</translation>
    </message>
    <message>
        <source>The desktop did not apply the change. You can change it in your desktop&apos;s default applications settings or in the file manager&apos;s “Open With” dialog.</source>
        <translation>桌面環境未套用此變更。你可以在桌面的預設應用程式設定或檔案管理員的「開啟方式」對話框中變更。</translation>
    </message>
    <message>
        <source>it is not a regular file but a named pipe, a socket or a device</source>
        <translation>它不是一般檔案，而是具名管道、通訊端或裝置</translation>
    </message>
    <message>
        <source>it is too large to be a settings file</source>
        <translation>它太大了，不可能是設定檔</translation>
    </message>
    <message>
        <source>another program keeps it locked</source>
        <translation>另一個程式鎖定了它</translation>
    </message>
    <message>
        <source>another program kept changing it</source>
        <translation>另一個程式一直在修改它</translation>
    </message>
    <message>
        <source>it is a folder, not a file</source>
        <translation>它是資料夾，不是檔案</translation>
    </message>
    <message>
        <source>a file stands where its folder belongs</source>
        <translation>它的資料夾所在的位置是一個檔案</translation>
    </message>
    <message>
        <source>it or its folder is locked against changes (immutable)</source>
        <translation>它或它所在的資料夾已被鎖定，無法變更（immutable）</translation>
    </message>
    <message>
        <source>you have no permission to change it or its folder</source>
        <translation>你沒有變更它或它所在資料夾的權限</translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation>磁碟已滿</translation>
    </message>
    <message>
        <source>the disk is mounted read-only</source>
        <translation>磁碟以唯讀方式掛載</translation>
    </message>
    <message>
        <source>The default applications could not be saved to %1: %2.</source>
        <translation>無法將預設應用程式儲存到 %1：%2。</translation>
    </message>
</context>
<context>
    <name>ColorPickerDialog</name>
    <message>
        <source>Accent color</source>
        <translation>強調色</translation>
    </message>
    <message>
        <source>Quick colors</source>
        <translation>快速顏色</translation>
    </message>
    <message>
        <source>Changes apply immediately</source>
        <translation>變更立即生效</translation>
    </message>
    <message>
        <source>Original</source>
        <translation>原始顏色</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>完成</translation>
    </message>
</context>
<context>
    <name>DesktopFiles</name>
    <message>
        <source>the file is no longer there</source>
        <translation>檔案已不存在</translation>
    </message>
    <message>
        <source>the trash folder cannot be written</source>
        <translation>無法寫入垃圾桶資料夾</translation>
    </message>
    <message>
        <source>this drive has no trash folder that can be used</source>
        <translation>此磁碟沒有可用的垃圾桶資料夾</translation>
    </message>
    <message>
        <source>the file cannot be taken out of its folder; check the folder&apos;s permissions</source>
        <translation>無法將檔案移出所在資料夾；請檢查該資料夾的權限</translation>
    </message>
    <message>
        <source>the name is too long</source>
        <translation>名稱過長</translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation>磁碟已滿</translation>
    </message>
    <message>
        <source>the trash already holds too many files with this name</source>
        <translation>垃圾桶中同名檔案已過多</translation>
    </message>
    <message>
        <source>the drive is read-only</source>
        <translation>磁碟為唯讀</translation>
    </message>
</context>
<context>
    <name>EditSaveDialog</name>
    <message>
        <source>Save your edits?</source>
        <translation>儲存你的編輯嗎？</translation>
    </message>
    <message>
        <source>Overwrite the original image or save a separate copy.</source>
        <translation>覆寫原圖，或另存為一份副本。</translation>
    </message>
    <message>
        <source>Discard changes</source>
        <translation>捨棄變更</translation>
    </message>
    <message>
        <source>Keep editing</source>
        <translation>繼續編輯</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>覆寫</translation>
    </message>
    <message>
        <source>This file was changed by another program since you began editing. Overwrite replaces that newer version.</source>
        <translation>開始編輯後，此檔案已被其他程式變更。覆寫會取代那個較新的版本。</translation>
    </message>
    <message>
        <source>Overwrite newer file</source>
        <translation>覆寫較新的檔案</translation>
    </message>
    <message>
        <source>Save as</source>
        <translation>另存新檔</translation>
    </message>
    <message>
        <source>%1 It cannot be overwritten: save a separate copy.</source>
        <extracomment>%1 is one sentence saying why the file cannot be overwritten.</extracomment>
        <translation>%1無法覆寫，請另存為一份副本。</translation>
    </message>
    <message>
        <source>Overwrite leaves out: %1.</source>
        <extracomment>%1 lists what the saved file would not hold, as the message after a save names it.</extracomment>
        <translation>覆寫後將不保留：%1。</translation>
    </message>
    <message>
        <source>%1 Use Save as.</source>
        <extracomment>%1 is one sentence saying why the file cannot be overwritten.</extracomment>
        <translation>%1請使用「另存新檔」。</translation>
    </message>
</context>
<context>
    <name>FeedbackDialog</name>
    <message>
        <source>Problem report</source>
        <translation>問題回報</translation>
    </message>
    <message>
        <source>Feature suggestion</source>
        <translation>功能建議</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>其他</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>意見回饋</translation>
    </message>
    <message>
        <source>Tell us what could be better. Your feedback goes straight to the developer.</source>
        <translation>告訴我們哪裡可以做得更好。您的意見會直接送達開發者。</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>類型</translation>
    </message>
    <message>
        <source>Describe the problem or your suggestion...</source>
        <translation>描述遇到的問題或您的建議...</translation>
    </message>
    <message>
        <source>Contact (optional) - so we can reply to you</source>
        <translation>聯絡方式（選填）- 方便我們回覆您</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Send feedback</source>
        <translation>送出意見</translation>
    </message>
    <message>
        <source>%1 / %2</source>
        <translation>%1 / %2</translation>
    </message>
    <message>
        <source>Sending...</source>
        <translation>正在傳送...</translation>
    </message>
    <message>
        <source>Please write a few words first.</source>
        <translation>請先寫幾句話。</translation>
    </message>
    <message>
        <source>Please keep it within %1 characters.</source>
        <translation>請控制在 %1 個字元以內。</translation>
    </message>
    <message>
        <source>Sending failed. Your text is kept as a draft on this device - please try again later.</source>
        <translation>傳送失敗。您的內容已作為草稿保存在本機，請稍後再試。</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>關閉</translation>
    </message>
    <message>
        <source>Thank you - your feedback has been sent.</source>
        <translation>謝謝！您的意見已送出。</translation>
    </message>
    <message>
        <source>This copy of Orvex has no feedback service configured, so feedback cannot be sent from it.</source>
        <translation>此 Orvex 副本未設定意見回饋服務，因此無法從這裡傳送意見回饋。</translation>
    </message>
    <message>
        <source>A contact can be at most %1 characters long; anything longer is cut off.</source>
        <translation>聯絡方式最多 %1 個字元，超出部分會被截掉。</translation>
    </message>
</context>
<context>
    <name>FileAssociationSettings</name>
    <message>
        <source>System managed</source>
        <translation>由系統管理</translation>
    </message>
    <message>
        <source>The system always keeps one default app for each format, so a whole section cannot be cleared. Use a row&apos;s “Change” to switch a format to another app.</source>
        <translation>系統一律為每種格式保留一個預設應用程式，因此無法清除整個分組。請使用某一列的「變更」將該格式切換到其他應用程式。</translation>
    </message>
    <message>
        <source>Setting…</source>
        <translation>正在設定…</translation>
    </message>
    <message>
        <source>Updating default applications…</source>
        <translation>正在更新預設應用程式…</translation>
    </message>
    <message>
        <source>Could not update default applications.</source>
        <translation>無法更新預設應用程式。</translation>
    </message>
    <message>
        <source>The list has been refreshed after the “Open with” choice for %1.</source>
        <translation>已依 %1 的「開啟方式」選擇重新整理清單。</translation>
    </message>
    <message>
        <source>No change was made for %1.</source>
        <translation>%1 未做任何變更。</translation>
    </message>
    <message>
        <source>To change the app for %1, select a file in Finder → Get Info → Open with → Change All.</source>
        <translation>若要變更 %1 的 App，請在 Finder 中選取檔案 → 取得資訊 → 打開檔案的應用程式 → 全部更改。</translation>
    </message>
    <message>
        <source>The desktop did not accept the change. To change the app for %1, use your desktop&apos;s default applications settings or the file manager&apos;s “Open With” dialog.</source>
        <translation>桌面環境未接受此變更。若要變更 %1 的應用程式，請使用桌面的預設應用程式設定或檔案管理員的「開啟方式」對話框。</translation>
    </message>
    <message>
        <source>Cannot reveal the application.</source>
        <translation>無法顯示該應用程式。</translation>
    </message>
    <message>
        <source>Change default app</source>
        <translation>變更預設應用程式</translation>
    </message>
    <message>
        <source>The system always keeps one default app for each format, so a default cannot be set to “none”. To change the app for %1, select a file in Finder → Get Info → Open with → Change All.</source>
        <translation>系統一律為每種格式保留一個預設 App，因此預設值不能設為「無」。若要變更 %1 的 App，請在 Finder 中選取檔案 → 取得資訊 → 打開檔案的應用程式 → 全部更改。</translation>
    </message>
    <message>
        <source>The system always keeps one default app for each format, so a default cannot be set to “none”. To change the app for %1, choose another one with “Open picker”, or use your desktop&apos;s default applications settings.</source>
        <translation>系統一律為每種格式保留一個預設應用程式，因此預設值不能設為「無」。若要變更 %1 的應用程式，請透過「開啟選擇器」選擇另一個，或使用桌面的預設應用程式設定。</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Open picker</source>
        <translation>開啟選擇器</translation>
    </message>
    <message>
        <source>Choose the default application to open %1 files:</source>
        <translation>選擇開啟 %1 檔案的預設應用程式：</translation>
    </message>
    <message>
        <source>Choose other app…</source>
        <translation>選擇其他應用程式…</translation>
    </message>
    <message>
        <source>Set as default app</source>
        <translation>設為預設應用程式</translation>
    </message>
    <message>
        <source>Choose Application</source>
        <translation>選擇應用程式</translation>
    </message>
    <message>
        <source>Current default</source>
        <translation>目前預設</translation>
    </message>
    <message>
        <source>File associations</source>
        <translation>檔案關聯</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>格式</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>類型</translation>
    </message>
    <message>
        <source>Default application</source>
        <translation>預設應用程式</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>操作</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>重新整理</translation>
    </message>
    <message>
        <source>Image formats (%1)</source>
        <translation>圖片格式（%1）</translation>
    </message>
    <message>
        <source>Video formats (%1)</source>
        <translation>影片格式（%1）</translation>
    </message>
    <message>
        <source>A tick means Orvex is the current default for that format. Tick to set it right away. You can also select a file in Finder → Get Info → Open with → Change All. Only formats listed below are registered; video codecs depend on the system.</source>
        <translation>勾選表示 Orvex 是該格式目前的預設 App。勾選即可立即設定。你也可以在 Finder 中選取檔案 → 取得資訊 → 打開檔案的應用程式 → 全部更改。只會註冊下方列出的格式；影片編解碼取決於系統。</translation>
    </message>
    <message>
        <source>Show application in Finder</source>
        <translation>在 Finder 中顯示應用程式</translation>
    </message>
    <message>
        <source>Run the packaged .app to configure associations. Install it in Applications first.</source>
        <translation>請執行封裝好的 .app 來設定關聯。請先將其安裝到「應用程式」檔案夾。</translation>
    </message>
    <message>
        <source>A tick means Orvex is the current default for that format. Tick to set it right away. You can also choose the default in your desktop&apos;s default applications settings or in the file manager&apos;s “Open With” dialog. Only formats listed below are registered; video codecs depend on the system.</source>
        <translation>勾選表示 Orvex 是該格式目前的預設應用程式。勾選即可立即設定。你也可以在桌面的預設應用程式設定或檔案管理員的「開啟方式」對話框中選擇預設值。只會註冊下方列出的格式；影片編解碼取決於系統。</translation>
    </message>
    <message>
        <source>Show application in file manager</source>
        <translation>在檔案管理員中顯示應用程式</translation>
    </message>
    <message>
        <source>Start Orvex from its program folder (Orvex.app) to configure associations.</source>
        <translation>請從 Orvex 的程式資料夾（Orvex.app）啟動 Orvex，再設定關聯。</translation>
    </message>
    <message>
        <source>Change ›</source>
        <translation>變更 ›</translation>
    </message>
    <message>
        <source>Open system default settings</source>
        <translation>開啟系統預設設定</translation>
    </message>
    <message>
        <source>Change with “Open with”</source>
        <translation>透過「開啟方式」變更</translation>
    </message>
    <message>
        <source>Welcome to Orvex</source>
        <translation>歡迎使用 Orvex</translation>
    </message>
    <message>
        <source>Installation complete. Use “Set as default app” to open images and videos with Orvex, or tick individual formats below. You can skip this and return to More → Settings → File associations later.</source>
        <translation>安裝完成。使用「設為預設應用程式」即可用 Orvex 開啟圖片和影片，也可以在下方勾選個別格式。你可以略過此步驟，稍後在 更多 → 設定 → 檔案關聯 中設定。</translation>
    </message>
    <message>
        <source>Drag Orvex.app into Applications first, then quit this copy and launch the installed app. File associations will be offered there; do not associate files with a copy on the disk image.</source>
        <translation>請先將 Orvex.app 拖到「應用程式」檔案夾，然後結束此副本並啟動已安裝的 App。檔案關聯會在那裡提供；請勿將檔案關聯到磁碟映像中的副本。</translation>
    </message>
    <message>
        <source>Move the Orvex.app program folder into the Applications folder of your home folder first, then quit this copy and start the moved one. File associations will be offered there; do not associate files with a copy on a removable disk or in a download folder.</source>
        <translation>請先將 Orvex.app 程式資料夾移到你主資料夾中的 Applications 資料夾，然後結束此副本並啟動移動後的程式。檔案關聯會在那裡提供；請勿將檔案關聯到卸除式磁碟或下載資料夾中的副本。</translation>
    </message>
    <message numerus="yes">
        <source>Updated %n format.</source>
        <translation>
            <numerusform>已更新 %n 種格式。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Updated %n formats.</source>
        <translation>
            <numerusform>已更新 %n 種格式。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n did not take effect: %1</source>
        <translation>
            <numerusform>%n 種未生效：%1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Default application updated for %n format.</source>
        <translation>
            <numerusform>已為 %n 種格式更新預設應用程式。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Default application updated for %n formats.</source>
        <translation>
            <numerusform>已為 %n 種格式更新預設應用程式。</numerusform>
        </translation>
    </message>
    <message>
        <source>No file manager answered. The application is in %1.</source>
        <translation>沒有檔案管理員回應。該應用程式位於 %1。</translation>
    </message>
    <message>
        <source>Orvex (other copy: %1)</source>
        <translation>Orvex（另一個副本：%1）</translation>
    </message>
    <message>
        <source>No change was made.</source>
        <translation>未做任何變更。</translation>
    </message>
    <message>
        <source>Open formats in this copy?</source>
        <translation>改用此副本開啟格式？</translation>
    </message>
    <message>
        <source>Formats set to Orvex now open in another copy of Orvex (%1). After this change, every format set to Orvex will open in this copy (%2) instead.</source>
        <translation>設為 Orvex 的格式目前由另一個 Orvex 副本（%1）開啟。此變更之後，所有設為 Orvex 的格式都將改由此副本（%2）開啟。</translation>
    </message>
    <message>
        <source>Use this copy</source>
        <translation>使用此副本</translation>
    </message>
</context>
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
    <message>
        <source>File name is too long</source>
        <translation>檔案名稱過長</translation>
    </message>
</context>
<context>
    <name>FirstRunAssociationDialog</name>
    <message>
        <source>Make Orvex your default image viewer</source>
        <translation>將 Orvex 設為預設圖片檢視器</translation>
    </message>
    <message>
        <source>Ticked formats will open with Orvex when double-clicked; all are ticked by default. You can change this any time in Settings → File associations. This prompt appears only once.</source>
        <translation>勾選的格式在按兩下時會以 Orvex 開啟；預設全部勾選。你可以隨時在 設定 → 檔案關聯 中變更。此提示只會出現一次。</translation>
    </message>
    <message>
        <source>Image formats (%1)</source>
        <translation>圖片格式（%1）</translation>
    </message>
    <message>
        <source>Video formats (%1)</source>
        <translation>影片格式（%1）</translation>
    </message>
    <message>
        <source>Unticked formats are left unchanged</source>
        <translation>未勾選的格式維持不變</translation>
    </message>
    <message>
        <source>Not now</source>
        <translation>暫不</translation>
    </message>
    <message>
        <source>Set as default</source>
        <translation>設為預設</translation>
    </message>
    <message>
        <source>Setup complete</source>
        <translation>設定完成</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>完成</translation>
    </message>
    <message>
        <source>Open system settings</source>
        <translation>開啟系統設定</translation>
    </message>
    <message>
        <source>Select none</source>
        <translation>全不選</translation>
    </message>
    <message>
        <source>Signature format</source>
        <translation>特色格式</translation>
    </message>
    <message>
        <source>Select all</source>
        <translation>全選</translation>
    </message>
    <message>
        <source>Setting…</source>
        <translation>正在設定…</translation>
    </message>
    <message>
        <source>Setting defaults did not finish. Nothing was changed; you can try again later in Settings → File associations.</source>
        <translation>預設值設定未完成。未做任何變更；你可以稍後在 設定 → 檔案關聯 中重試。</translation>
    </message>
    <message>
        <source>Run the packaged Orvex.app from Applications to configure file associations.</source>
        <translation>請從「應用程式」檔案夾執行封裝好的 Orvex.app 來設定檔案關聯。</translation>
    </message>
    <message>
        <source>Start Orvex from its program folder (Orvex.app) to configure file associations.</source>
        <translation>請從 Orvex 的程式資料夾（Orvex.app）啟動 Orvex，再設定檔案關聯。</translation>
    </message>
    <message>
        <source>Of %1 formats, %2 now open with Orvex. The remaining %3 could not be updated automatically; you can change them in Settings → File associations or Finder → Get Info → Open with → Change All.</source>
        <translation>%1 種格式中，%2 種現在會以 Orvex 開啟。其餘 %3 種無法自動更新；你可以在 設定 → 檔案關聯 或 Finder → 取得資訊 → 打開檔案的應用程式 → 全部更改 中變更。</translation>
    </message>
    <message>
        <source>Set as default (%1)</source>
        <translation>已設為預設（%1）</translation>
    </message>
    <message>
        <source>Not applied (%1)</source>
        <translation>未套用（%1）</translation>
    </message>
    <message numerus="yes">
        <source>%n format now opens with Orvex when double-clicked.</source>
        <translation>
            <numerusform>%n 種格式現在按兩下時會以 Orvex 開啟。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>All %n formats now open with Orvex when double-clicked.</source>
        <translation>
            <numerusform>全部 %n 種格式現在按兩下時都會以 Orvex 開啟。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n format now opens with Orvex.</source>
        <translation>
            <numerusform>%n 種格式現在會以 Orvex 開啟。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n formats now open with Orvex.</source>
        <translation>
            <numerusform>%n 種格式現在會以 Orvex 開啟。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n format could not be updated automatically; you can change it in Settings → File associations or in your desktop&apos;s default applications settings.</source>
        <translation>
            <numerusform>%n 種格式無法自動更新；你可以在 設定 → 檔案關聯 或桌面的預設應用程式設定中變更。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n formats could not be updated automatically; you can change them in Settings → File associations or in your desktop&apos;s default applications settings.</source>
        <translation>
            <numerusform>%n 種格式無法自動更新；你可以在 設定 → 檔案關聯 或桌面的預設應用程式設定中變更。</numerusform>
        </translation>
    </message>
    <message>
        <source>Setup failed</source>
        <translation>設定失敗</translation>
    </message>
    <message>
        <source>Setup incomplete</source>
        <translation>設定未全部完成</translation>
    </message>
</context>
<context>
    <name>ImageEditorWidget</name>
    <message>
        <source>Save edited image as</source>
        <translation>將編輯後的圖片另存為</translation>
    </message>
    <message>
        <source>Save failed</source>
        <translation>儲存失敗</translation>
    </message>
    <message>
        <source>Another program changed this file while it was being saved, so it was not overwritten. Your edits are still open.</source>
        <translation>儲存期間其他程式變更了此檔案，因此未覆寫。您的編輯仍保持開啟。</translation>
    </message>
    <message>
        <source>Rectangle</source>
        <translation>矩形</translation>
    </message>
    <message>
        <source>Ellipse</source>
        <translation>橢圓</translation>
    </message>
    <message>
        <source>Arrow</source>
        <translation>箭頭</translation>
    </message>
    <message>
        <source>Pen</source>
        <translation>畫筆</translation>
    </message>
    <message>
        <source>Mosaic</source>
        <translation>馬賽克</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>文字</translation>
    </message>
    <message>
        <source>Crop</source>
        <translation>裁切</translation>
    </message>
    <message>
        <source>Copy edited image</source>
        <translation>複製編輯後的圖片</translation>
    </message>
    <message>
        <source>Fit to window · Scroll to zoom, Space or middle button to pan</source>
        <translation>符合視窗 · 捲動以縮放，按住空白鍵或中鍵拖曳</translation>
    </message>
    <message>
        <source>Small</source>
        <translation>小</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>中</translation>
    </message>
    <message>
        <source>Large</source>
        <translation>大</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>完成</translation>
    </message>
    <message>
        <source>Free</source>
        <translation>自由</translation>
    </message>
    <message>
        <source>Original</source>
        <translation>原始比例</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>套用</translation>
    </message>
    <message>
        <source>Saving…</source>
        <translation>正在儲存…</translation>
    </message>
    <message>
        <source>comment</source>
        <translation>註解</translation>
    </message>
    <message>
        <source>Undo · %1</source>
        <comment>%1 is the undo key, such as Ctrl+Z</comment>
        <translation>復原 · %1</translation>
    </message>
    <message>
        <source>colour profile</source>
        <translation>色彩描述檔</translation>
    </message>
    <message>
        <source>text %1</source>
        <translation>文字 %1</translation>
    </message>
    <message>
        <source>text</source>
        <translation>文字</translation>
    </message>
    <message>
        <source>Not kept, as this file type cannot hold it: %1.</source>
        <translation>此檔案類型無法容納，未保留：%1。</translation>
    </message>
    <message>
        <source>metadata</source>
        <translation>中繼資料</translation>
    </message>
    <message>
        <source>Not kept, as it is damaged: %1.</source>
        <translation>已損毀，未保留：%1。</translation>
    </message>
    <message>
        <source>Colours are stored with 8 bits per channel; the original had 16.</source>
        <translation>色彩以每通道 8 位元儲存；原圖為 16 位元。</translation>
    </message>
    <message>
        <source>Image saved.</source>
        <translation>影像已儲存。</translation>
    </message>
    <message>
        <source>Photoshop resources</source>
        <translation>Photoshop 資源</translation>
    </message>
    <message>
        <source>extended XMP</source>
        <translation>延伸 XMP</translation>
    </message>
    <message>
        <source>thumbnail</source>
        <translation>縮圖</translation>
    </message>
    <message>
        <source>unedited picture</source>
        <translation>未編輯的原圖</translation>
    </message>
    <message>
        <source>depth map</source>
        <translation>深度圖</translation>
    </message>
    <message>
        <source>Photoshop paths</source>
        <translation>Photoshop 路徑</translation>
    </message>
    <message>
        <source>the regions cut away, such as named faces</source>
        <translation>被裁掉的區域（如已命名的人臉）</translation>
    </message>
    <message>
        <source>the panorama layout</source>
        <translation>全景配置</translation>
    </message>
    <message>
        <source>the IPTC preview</source>
        <translation>IPTC 預覽圖</translation>
    </message>
    <message>
        <source>the preview in the maker notes</source>
        <translation>廠商註記中的預覽圖</translation>
    </message>
    <message>
        <source>the pictures in the maker segments</source>
        <translation>廠商資料區段中的影像</translation>
    </message>
    <message>
        <source>parts of the maker notes</source>
        <translation>廠商註記的部分內容</translation>
    </message>
    <message>
        <source>parts of the EXIF</source>
        <translation>EXIF 的部分內容</translation>
    </message>
    <message>
        <source>the keywords</source>
        <translation>關鍵字</translation>
    </message>
    <message>
        <source>the description</source>
        <translation>描述</translation>
    </message>
    <message>
        <source>the title</source>
        <translation>標題</translation>
    </message>
    <message>
        <source>the user comment</source>
        <translation>使用者註解</translation>
    </message>
    <message>
        <source>the comment</source>
        <translation>註解</translation>
    </message>
    <message>
        <source>the %1 field %2</source>
        <translation>%1 欄位 %2</translation>
    </message>
    <message>
        <source>the content credentials</source>
        <translation>內容憑證</translation>
    </message>
    <message>
        <source>another copy of the picture found in the file</source>
        <translation>在檔案中找到的影像的另一份副本</translation>
    </message>
    <message>
        <source>Not kept, as the editor writes it only into JPEG and PNG files: %1.</source>
        <translation>編輯器只會將其寫入 JPEG 與 PNG 檔案，未保留：%1。</translation>
    </message>
    <message>
        <source>Left out, as it no longer matches the edited picture: %1.</source>
        <translation>已與編輯後的影像不符，未保留：%1。</translation>
    </message>
    <message>
        <source>Colours are stored as RGB, without the original&apos;s CMYK colour profile.</source>
        <translation>色彩以 RGB 儲存，不含原圖的 CMYK 色彩描述檔。</translation>
    </message>
    <message>
        <source>Colours are stored as RGB, without the original&apos;s colour profile.</source>
        <translation>色彩以 RGB 儲存，不含原圖的色彩描述檔。</translation>
    </message>
    <message>
        <source>Not kept: page 2 of the TIFF; only the first page was saved.</source>
        <translation>未保留：TIFF 的第 2 頁；只儲存了第一頁。</translation>
    </message>
    <message>
        <source>Not kept: pages 2–%1 of the TIFF; only the first page was saved.</source>
        <translation>未保留：TIFF 的第 2–%1 頁；只儲存了第一頁。</translation>
    </message>
    <message>
        <source>Not kept: the animation (%1 frames); the first frame was saved.</source>
        <translation>未保留：動畫（%1 格）；儲存了第一格。</translation>
    </message>
    <message>
        <source>Not kept: the CMYK ink values and the CMYK colour profile; colours are stored as RGB.</source>
        <translation>未保留：CMYK 油墨值和 CMYK 色彩描述檔；色彩以 RGB 儲存。</translation>
    </message>
    <message>
        <source>Not kept: the CMYK ink values; colours are stored as RGB.</source>
        <translation>未保留：CMYK 油墨值；色彩以 RGB 儲存。</translation>
    </message>
    <message>
        <source>Not kept, as the file system refused them: the file&apos;s attributes %1.</source>
        <translation>檔案系統拒絕，未保留：檔案的屬性 %1。</translation>
    </message>
    <message>
        <source>Not kept: the file&apos;s group %1; the file now belongs to your own group.</source>
        <translation>未保留：檔案的群組 %1；檔案現在屬於您自己的群組。</translation>
    </message>
    <message>
        <source>This name now leads to another file, so nothing was written. Your edits are still open.</source>
        <translation>此名稱現在指向另一個檔案，因此未寫入任何內容。您的編輯仍保持開啟。</translation>
    </message>
    <message>
        <source>maker segments</source>
        <translation>廠商資料區段</translation>
    </message>
    <message>
        <source>the second picture stored after the photo (an HDR gain map)</source>
        <translation>儲存在相片之後的第二張影像（HDR 增益圖）</translation>
    </message>
    <message>
        <source>the second picture stored after the photo</source>
        <translation>儲存在相片之後的第二張影像</translation>
    </message>
    <message>
        <source>the pictures stored after the photo that its index does not list</source>
        <translation>儲存在相片之後、未列入其索引的影像</translation>
    </message>
    <message>
        <source>the pictures in the maker&apos;s data stored after the photo</source>
        <translation>儲存在相片之後的廠商資料中的影像</translation>
    </message>
    <message>
        <source>the video stored after the photo</source>
        <translation>儲存在相片之後的影片</translation>
    </message>
    <message>
        <source>the data stored after the picture</source>
        <translation>儲存在影像之後的資料</translation>
    </message>
    <message>
        <source>Not kept: %1.</source>
        <translation>未保留：%1。</translation>
    </message>
    <message>
        <source>%1 Save the edit under another name.</source>
        <extracomment>%1 is one sentence saying why the file cannot be replaced.</extracomment>
        <translation>%1請以其他名稱儲存編輯結果。</translation>
    </message>
    <message>
        <source>the second EXIF block</source>
        <translation>第二個 EXIF 區塊</translation>
    </message>
    <message>
        <source>the XMP&apos;s description of what is stored after the photo</source>
        <translation>XMP 中對相片之後所存內容的描述</translation>
    </message>
    <message>
        <source>Not kept, as a file holds only one EXIF block: %1.</source>
        <translation>一個檔案只含一個 EXIF 區塊，未保留：%1。</translation>
    </message>
    <message>
        <source>Not kept, as the file does not hold what it describes: %1.</source>
        <translation>檔案中沒有其所描述的內容，未保留：%1。</translation>
    </message>
    <message>
        <source>Left out, as it held a picture: %1.</source>
        <extracomment>%1 lists text fields of the photo&apos;s metadata (its keywords, its description) that went whole or in part.</extracomment>
        <translation>因其中含有影像，未保留：%1。</translation>
    </message>
</context>
<context>
    <name>ImagePreviewLabel</name>
    <message>
        <source>Loading image</source>
        <translation>正在載入圖片</translation>
    </message>
    <message>
        <source>Show in folder</source>
        <translation>在檔案夾中顯示</translation>
    </message>
    <message>
        <source>Copy selected text</source>
        <translation>複製所選文字</translation>
    </message>
    <message>
        <source>Copy all text</source>
        <translation>複製全部文字</translation>
    </message>
    <message>
        <source>Save image as…</source>
        <translation>將圖片另存為…</translation>
    </message>
    <message>
        <source>Open in Preview</source>
        <translation>以「預覽程式」開啟</translation>
    </message>
    <message>
        <source>Open containing folder</source>
        <translation>開啟所在檔案夾</translation>
    </message>
    <message>
        <source>Copy image</source>
        <translation>複製圖片</translation>
    </message>
    <message>
        <source>Fit to window</source>
        <translation>符合視窗大小</translation>
    </message>
    <message>
        <source>Actual size</source>
        <translation>實際大小</translation>
    </message>
    <message>
        <source>Rotate left</source>
        <translation>向左旋轉</translation>
    </message>
    <message>
        <source>Rotate right</source>
        <translation>向右旋轉</translation>
    </message>
    <message>
        <source>Open an image or folder, or drop an image here to view</source>
        <translation>開啟圖片或檔案夾，或將圖片拖放到此處檢視</translation>
    </message>
    <message>
        <source>Play animation</source>
        <translation>播放動畫</translation>
    </message>
    <message>
        <source>Pause animation</source>
        <translation>暫停動畫</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>複製</translation>
    </message>
    <message>
        <source>Save as</source>
        <translation>另存新檔</translation>
    </message>
    <message>
        <source>Export current frame</source>
        <translation>匯出目前影格</translation>
    </message>
    <message>
        <source>Export original video</source>
        <translation>匯出原始影片</translation>
    </message>
    <message>
        <source>Image information</source>
        <translation>圖片資訊</translation>
    </message>
    <message>
        <source>Extract text</source>
        <translation>擷取文字</translation>
    </message>
    <message>
        <source>Translate</source>
        <translation>翻譯</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>重新命名</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>刪除</translation>
    </message>
    <message>
        <source>Open in default application</source>
        <translation>在預設應用程式中開啟</translation>
    </message>
</context>
<context>
    <name>ImageTranslation</name>
    <message>
        <source>Cancelled</source>
        <translation>已取消</translation>
    </message>
    <message>
        <source>Missing source image</source>
        <translation>缺少原圖</translation>
    </message>
    <message>
        <source>Insufficient memory</source>
        <translation>記憶體不足</translation>
    </message>
    <message>
        <source>Expected JSON with a regions array</source>
        <translation>回覆應為包含 regions 陣列的 JSON</translation>
    </message>
    <message>
        <source>Invalid translated text</source>
        <translation>譯文無效</translation>
    </message>
    <message>
        <source>Translation too large</source>
        <translation>譯文過長</translation>
    </message>
    <message>
        <source>Invalid OCR region ID</source>
        <translation>文字區域編號無效</translation>
    </message>
    <message>
        <source>Duplicate OCR region ID</source>
        <translation>文字區域編號重複</translation>
    </message>
    <message>
        <source>Missing region box</source>
        <translation>缺少區域框</translation>
    </message>
    <message>
        <source>Invalid region box</source>
        <translation>區域框無效</translation>
    </message>
    <message>
        <source>Region box outside image</source>
        <translation>區域框超出圖片範圍</translation>
    </message>
    <message>
        <source>Region too small</source>
        <translation>區域太小</translation>
    </message>
    <message>
        <source>No translatable regions</source>
        <translation>沒有可翻譯的區域</translation>
    </message>
</context>
<context>
    <name>ImageViewerToolBar</name>
    <message>
        <source>Open folder</source>
        <translation>開啟資料夾</translation>
    </message>
    <message>
        <source>Open file or folder</source>
        <translation>開啟檔案或資料夾</translation>
    </message>
    <message>
        <source>Previous image</source>
        <translation>上一張</translation>
    </message>
    <message>
        <source>Next image</source>
        <translation>下一張</translation>
    </message>
    <message>
        <source>Show/hide thumbnails</source>
        <translation>顯示/隱藏縮圖</translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation>縮小</translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation>放大</translation>
    </message>
    <message>
        <source>Actual size</source>
        <translation>實際大小</translation>
    </message>
    <message>
        <source>Rotate left</source>
        <translation>向左旋轉</translation>
    </message>
    <message>
        <source>Rotate right</source>
        <translation>向右旋轉</translation>
    </message>
    <message>
        <source>Extract text</source>
        <translation>擷取文字</translation>
    </message>
    <message>
        <source>Copy recognized text</source>
        <translation>複製辨識的文字</translation>
    </message>
    <message>
        <source>Edit image</source>
        <translation>編輯圖片</translation>
    </message>
    <message>
        <source>Translate image</source>
        <translation>翻譯圖片</translation>
    </message>
    <message>
        <source>Save image as</source>
        <translation>圖片另存新檔</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>More tools</source>
        <translation>更多工具</translation>
    </message>
    <message>
        <source>Delete file</source>
        <translation>刪除檔案</translation>
    </message>
    <message>
        <source>Switch to 1:1</source>
        <translation>切換到 1:1</translation>
    </message>
    <message>
        <source>Fit to window</source>
        <translation>符合視窗</translation>
    </message>
    <message>
        <source>Save video as</source>
        <translation>影片另存新檔</translation>
    </message>
</context>
<context>
    <name>ImageViewerWidget</name>
    <message>
        <source>No image opened</source>
        <translation>未開啟圖片</translation>
    </message>
    <message>
        <source>Previous image</source>
        <translation>上一張</translation>
    </message>
    <message>
        <source>Next image</source>
        <translation>下一張</translation>
    </message>
    <message>
        <source>Pause · Space</source>
        <translation>暫停 · 空白鍵</translation>
    </message>
    <message>
        <source>Play / replay · Space</source>
        <translation>播放 / 重播 · 空白鍵</translation>
    </message>
    <message>
        <source>Previous frame</source>
        <translation>上一幀</translation>
    </message>
    <message>
        <source>Next frame</source>
        <translation>下一幀</translation>
    </message>
    <message>
        <source>Drag to move · double-click to reset</source>
        <translation>拖曳以移動 · 按兩下重設</translation>
    </message>
    <message>
        <source>Drag to choose a frame</source>
        <translation>拖曳以選擇幀</translation>
    </message>
    <message>
        <source>Frame %1</source>
        <translation>第 %1 幀</translation>
    </message>
    <message numerus="yes">
        <source>OCR done: %n line</source>
        <translation>
            <numerusform>文字辨識完成：%n 行</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>OCR done: %n lines</source>
        <translation>
            <numerusform>文字辨識完成：%n 行</numerusform>
        </translation>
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
    <name>MainWindow</name>
    <message>
        <source>This file is open, but macOS has not allowed browsing its folder.</source>
        <translation>此檔案已開啟，但 macOS 未允許瀏覽其所在資料夾。</translation>
    </message>
    <message>
        <source>Select folder…</source>
        <translation>選擇資料夾…</translation>
    </message>
    <message>
        <source>Already the first image</source>
        <translation>已經是第一張</translation>
    </message>
    <message>
        <source>Already the last image</source>
        <translation>已經是最後一張</translation>
    </message>
    <message>
        <source>Check for updates…</source>
        <translation>檢查更新…</translation>
    </message>
    <message>
        <source>Keep window on top</source>
        <translation>視窗置頂</translation>
    </message>
    <message>
        <source>View original</source>
        <translation>檢視原圖</translation>
    </message>
    <message>
        <source>View translation</source>
        <translation>檢視譯圖</translation>
    </message>
    <message>
        <source>Save translated image…</source>
        <translation>儲存譯圖…</translation>
    </message>
    <message>
        <source>Translate image</source>
        <translation>翻譯圖片</translation>
    </message>
    <message>
        <source>Copy all</source>
        <translation>全部複製</translation>
    </message>
    <message>
        <source>No text yet</source>
        <translation>尚無文字</translation>
    </message>
    <message>
        <source>Recognize</source>
        <translation>辨識</translation>
    </message>
    <message>
        <source>Translate</source>
        <translation>翻譯</translation>
    </message>
    <message>
        <source>Local OCR text will appear here.</source>
        <translation>本機 OCR 文字將顯示在這裡。</translation>
    </message>
    <message>
        <source>Translate to generate an image with translated text in place.</source>
        <translation>翻譯後將產生一張原位替換為譯文的圖片。</translation>
    </message>
    <message>
        <source>Local extraction is offline. AI actions send the image and recognized text.</source>
        <translation>本機辨識完全離線。AI 操作會傳送圖片和辨識出的文字。</translation>
    </message>
    <message>
        <source>AI Polish</source>
        <translation>AI 潤飾</translation>
    </message>
    <message>
        <source>AI Recognize</source>
        <translation>AI 辨識</translation>
    </message>
    <message>
        <source>Translate again</source>
        <translation>重新翻譯</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>Open image / video</source>
        <translation>開啟圖片 / 影片</translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation>開啟資料夾</translation>
    </message>
    <message>
        <source>Open file or folder</source>
        <translation>開啟檔案或資料夾</translation>
    </message>
    <message>
        <source>Open containing folder</source>
        <translation>開啟所在資料夾</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>意見回饋</translation>
    </message>
    <message>
        <source>Open this folder</source>
        <translation>開啟此資料夾</translation>
    </message>
    <message>
        <source>Source file is incomplete. Available pixels are shown; missing data requires the original file.</source>
        <translation>來源檔案不完整。已顯示可用像素；缺少的資料需要原始檔案。</translation>
    </message>
    <message>
        <source>Incomplete source file. Save As preserves its original bytes.</source>
        <translation>來源檔案不完整。「另存新檔」會保留其原始位元組。</translation>
    </message>
    <message>
        <source>Source file is damaged. Part of its picture could not be read and is shown grey; edits can only be saved as a copy.</source>
        <translation>來源檔案已損毀。圖片的部分內容無法讀取，顯示為灰色；編輯只能另存為副本。</translation>
    </message>
    <message>
        <source>Damaged source file. Overwriting it would lose what could not be read.</source>
        <translation>來源檔案已損毀。覆寫它會遺失無法讀取的內容。</translation>
    </message>
    <message>
        <source>No readable text found. For small or blurry text, try a close-up image or AI recognition.</source>
        <translation>未找到可讀文字。文字較小或模糊時，請嘗試特寫圖片或 AI 辨識。</translation>
    </message>
    <message>
        <source>No images</source>
        <translation>沒有圖片</translation>
    </message>
    <message>
        <source>This folder has no supported images or videos.</source>
        <translation>此資料夾中沒有支援的圖片或影片。</translation>
    </message>
    <message>
        <source>Cannot open %1</source>
        <translation>無法開啟 %1</translation>
    </message>
    <message>
        <source>OCR recognizing...</source>
        <translation>OCR 辨識中...</translation>
    </message>
    <message>
        <source>OCR recognizing</source>
        <translation>OCR 辨識中</translation>
    </message>
    <message>
        <source>Cached OCR failed</source>
        <translation>快取的 OCR 失敗</translation>
    </message>
    <message>
        <source>OCR failed</source>
        <translation>OCR 失敗</translation>
    </message>
    <message>
        <source>Quorvelind engine is not bundled in this build.</source>
        <translation>此版本未包含 Quorvelind 引擎。</translation>
    </message>
    <message>
        <source>Could not create OCR engine: %1</source>
        <translation>無法建立 OCR 引擎：%1</translation>
    </message>
    <message>
        <source>Recognition failed</source>
        <translation>辨識失敗</translation>
    </message>
    <message>
        <source>Cached OCR</source>
        <translation>已快取的 OCR</translation>
    </message>
    <message>
        <source>Recognition done</source>
        <translation>辨識完成</translation>
    </message>
    <message>
        <source>%1: %2 lines</source>
        <translation>%1：%2 行</translation>
    </message>
    <message>
        <source>Result copied to clipboard</source>
        <translation>結果已複製到剪貼簿</translation>
    </message>
    <message>
        <source>Text copied</source>
        <translation>文字已複製</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>語言</translation>
    </message>
    <message>
        <source>Language changes apply immediately and are saved for next launch.</source>
        <translation>語言變更立即生效，並會保留到下次啟動。</translation>
    </message>
    <message>
        <source>Live Photos</source>
        <translation>原況照片</translation>
    </message>
    <message>
        <source>Merge same-name photos and short videos</source>
        <translation>合併同名照片和短片</translation>
    </message>
    <message>
        <source>AI Service</source>
        <translation>AI 服務</translation>
    </message>
    <message>
        <source>Configure an OpenAI Chat Completions compatible vision service</source>
        <translation>設定相容 OpenAI Chat Completions 的視覺服務</translation>
    </message>
    <message>
        <source>Text model</source>
        <translation>文字模型</translation>
    </message>
    <message>
        <source>Vision model</source>
        <translation>視覺模型</translation>
    </message>
    <message>
        <source>Translate to</source>
        <translation>翻譯為</translation>
    </message>
    <message>
        <source>Follow UI language</source>
        <translation>跟隨介面語言</translation>
    </message>
    <message>
        <source>Chinese</source>
        <translation>中文</translation>
    </message>
    <message>
        <source>English</source>
        <translation>英文</translation>
    </message>
    <message>
        <source>Text model name</source>
        <translation>文字模型名稱</translation>
    </message>
    <message>
        <source>Vision model name</source>
        <translation>視覺模型名稱</translation>
    </message>
    <message>
        <source>AI polish, recognition, or translation sends the current image and local OCR text to the configured service.</source>
        <translation>AI 潤飾、辨識或翻譯會將目前圖片和本機 OCR 文字傳送到所設定的服務。</translation>
    </message>
    <message>
        <source>You can test whether the current AI configuration works.</source>
        <translation>可以測試目前 AI 設定是否可用。</translation>
    </message>
    <message>
        <source>Test</source>
        <translation>測試</translation>
    </message>
    <message>
        <source>Please fill in API Key, Base URL, and at least one model name first.</source>
        <translation>請先填寫 API Key、Base URL 和至少一個模型名稱。</translation>
    </message>
    <message>
        <source>Testing connection: %1</source>
        <translation>正在測試連線：%1</translation>
    </message>
    <message>
        <source>Test passed: service returned a response. HTTP %1</source>
        <translation>測試通過：服務已回傳回應。HTTP %1</translation>
    </message>
    <message>
        <source>Test failed: HTTP %1, empty response body.</source>
        <translation>測試失敗：HTTP %1，回應內容為空。</translation>
    </message>
    <message>
        <source>Test failed: HTTP %1, no text parsed. Response: %2</source>
        <translation>測試失敗：HTTP %1，未解析到文字。回應：%2</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>儲存</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Please configure API Key, Base URL, and Vision Model in Settings first.</source>
        <translation>請先在設定中設定 API Key、Base URL 和視覺模型。</translation>
    </message>
    <message>
        <source>Could not encode the current image.</source>
        <translation>無法編碼目前圖片。</translation>
    </message>
    <message>
        <source>Processing...</source>
        <translation>處理中...</translation>
    </message>
    <message>
        <source>AI request failed: %1</source>
        <translation>AI 請求失敗：%1</translation>
    </message>
    <message>
        <source>AI request failed: %1
%2</source>
        <translation>AI 請求失敗：%1
%2</translation>
    </message>
    <message>
        <source>AI returned no text. HTTP %1, empty response body.</source>
        <translation>AI 未回傳文字。HTTP %1，回應內容為空。</translation>
    </message>
    <message>
        <source>AI returned no text. HTTP %1, response:
%2</source>
        <translation>AI 未回傳文字。HTTP %1，回應：
%2</translation>
    </message>
    <message>
        <source>Loading original image…</source>
        <translation>正在載入原圖…</translation>
    </message>
    <message>
        <source>Editing source budget: 256 MiB (about 67 megapixels)</source>
        <translation>可編輯的原圖上限：256 MiB（約 6700 萬像素）</translation>
    </message>
    <message>
        <source>Edit · load the full-resolution original</source>
        <translation>編輯 · 載入全解析度原圖</translation>
    </message>
    <message>
        <source>Clean up the existing local OCR text.</source>
        <translation>整理現有的本機 OCR 文字。</translation>
    </message>
    <message>
        <source>Select the folder containing this file</source>
        <translation>選擇包含此檔案的資料夾</translation>
    </message>
    <message>
        <source>Elapsed: %1 s</source>
        <translation>已用時：%1 秒</translation>
    </message>
    <message>
        <source>The file no longer exists. It may have been moved or deleted.</source>
        <translation>檔案已不存在，可能已被移動或刪除。</translation>
    </message>
    <message>
        <source>The file is empty (0 bytes).</source>
        <translation>檔案為空（0 位元組）。</translation>
    </message>
    <message>
        <source>The file cannot be read. Check its permissions or whether another app is using it.</source>
        <translation>無法讀取檔案。請檢查其權限，或是否有其他 App 正在使用它。</translation>
    </message>
    <message>
        <source>no extension</source>
        <translation>無副檔名</translation>
    </message>
    <message>
        <source>The extension is %1, but the content is actually %2.</source>
        <translation>副檔名為 %1，但內容實際上是 %2。</translation>
    </message>
    <message>
        <source>The image is too large to decode.</source>
        <translation>影像太大，無法解碼。</translation>
    </message>
    <message>
        <source>The file may be damaged or incomplete.</source>
        <translation>檔案可能已損毀或不完整。</translation>
    </message>
    <message>
        <source>This image uses a format or feature that is not supported.</source>
        <translation>此影像使用了不支援的格式或功能。</translation>
    </message>
    <message>
        <source>The decoder for this image format is unavailable.</source>
        <translation>此影像格式的解碼器無法使用。</translation>
    </message>
    <message>
        <source>The content is not a recognized image. The file may not be an image, or it is damaged.</source>
        <translation>內容不是可辨識的影像。該檔案可能不是影像，或已損毀。</translation>
    </message>
    <message>
        <source>Test failed: HTTPS requires OpenSSL next to the executable (libssl/libcrypto). Raw error: %1</source>
        <translation>測試失敗：HTTPS 需要執行檔旁的 OpenSSL（libssl/libcrypto）。原始錯誤：%1</translation>
    </message>
    <message>
        <source>Test failed: could not connect to %1. Check the Base URL host and port, and make sure the local API service is running. Raw error: %2</source>
        <translation>測試失敗：無法連線到 %1。請檢查 Base URL 的主機與連接埠，並確認本機 API 服務正在執行。原始錯誤：%2</translation>
    </message>
    <message>
        <source> Current port is 1445; if you are using the local reverse-proxy service shown in the screenshot, change it to 1455.</source>
        <translation> 目前連接埠為 1445；如果你使用的是截圖中的本機反向代理服務，請改為 1455。</translation>
    </message>
    <message>
        <source>Test failed: service host %1 was not found. Check the Base URL. Raw error: %2</source>
        <translation>測試失敗：找不到服務主機 %1。請檢查 Base URL。原始錯誤：%2</translation>
    </message>
    <message>
        <source>Test failed: request to %1 timed out or was canceled. Make sure the local API service is available. Raw error: %2</source>
        <translation>測試失敗：對 %1 的請求逾時或已取消。請確認本機 API 服務可用。原始錯誤：%2</translation>
    </message>
    <message>
        <source>Test failed: TLS handshake with %1 failed. Check the certificate chain and that OpenSSL 1.1 is bundled. Raw error: %2</source>
        <translation>測試失敗：與 %1 的 TLS 交握失敗。請檢查憑證鏈，並確認已附帶 OpenSSL 1.1。原始錯誤：%2</translation>
    </message>
    <message>
        <source>Test failed: %1; request URL: %2</source>
        <translation>測試失敗：%1；請求網址：%2</translation>
    </message>
    <message>
        <source>Test failed: %1; %2; request URL: %3</source>
        <translation>測試失敗：%1；%2；請求網址：%3</translation>
    </message>
    <message>
        <source>Not sent: the API key would travel unencrypted to %1. Use an https:// Base URL.</source>
        <translation>未傳送：API 金鑰會以未加密方式傳送到 %1。請使用 https:// 的 Base URL。</translation>
    </message>
    <message>
        <source>AI reply larger than 16 MiB</source>
        <translation>AI 回覆超過 16 MiB</translation>
    </message>
    <message>
        <source>Editing supports up to 256 MiB of source pixels (about 67 megapixels)</source>
        <translation>編輯最多支援 256 MiB 的來源像素（約 6700 萬像素）</translation>
    </message>
    <message>
        <source>Loading original image for editing…</source>
        <translation>正在載入原圖以供編輯…</translation>
    </message>
    <message>
        <source>Unable to load a complete original image for editing</source>
        <translation>無法載入完整的原圖以供編輯</translation>
    </message>
    <message>
        <source>Processing</source>
        <translation>處理中</translation>
    </message>
    <message>
        <source>Cannot play animation: </source>
        <translation>無法播放動畫：</translation>
    </message>
    <message>
        <source>Cannot prepare motion-photo playback</source>
        <translation>無法準備動態相片播放</translation>
    </message>
    <message>
        <source>Cannot prepare motion photo: </source>
        <translation>無法準備動態相片：</translation>
    </message>
    <message>
        <source>Source file changed</source>
        <translation>來源檔案已變更</translation>
    </message>
    <message>
        <source>Cannot play this motion photo</source>
        <translation>無法播放此動態相片</translation>
    </message>
    <message>
        <source>Motion-photo playback failed: </source>
        <translation>動態相片播放失敗：</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>原況</translation>
    </message>
    <message>
        <source>Live photo</source>
        <translation>原況照片</translation>
    </message>
    <message>
        <source>Return to photo · Esc (Space to pause / resume)</source>
        <translation>返回相片 · Esc（空白鍵暫停 / 繼續）</translation>
    </message>
    <message>
        <source>Play live photo · Space</source>
        <translation>播放原況照片 · 空白鍵</translation>
    </message>
    <message>
        <source>Extracting text regions locally…</source>
        <translation>正在本機擷取文字區域…</translation>
    </message>
    <message>
        <source>Waiting for the vision service to locate and translate text…</source>
        <translation>正在等待視覺服務定位並翻譯文字…</translation>
    </message>
    <message>
        <source>Translation received; building the image…</source>
        <translation>已收到譯文，正在產生圖片…</translation>
    </message>
    <message>
        <source>Service: %1 s · Image rendering: %2 s</source>
        <translation>服務：%1 秒 · 圖片繪製：%2 秒</translation>
    </message>
    <message>
        <source>Unable to build the translated image: %1. Try again or check the vision model.</source>
        <translation>無法產生翻譯後的圖片：%1。請重試或檢查視覺模型。</translation>
    </message>
    <message>
        <source>Translated image ready</source>
        <translation>翻譯圖片已完成</translation>
    </message>
    <message>
        <source>Save translated image</source>
        <translation>儲存翻譯圖片</translation>
    </message>
    <message>
        <source>Choose another path to keep the original</source>
        <translation>請選擇其他路徑以保留原圖</translation>
    </message>
    <message>
        <source>Translated image saved</source>
        <translation>翻譯圖片已儲存</translation>
    </message>
    <message>
        <source>Unable to save translated image</source>
        <translation>無法儲存翻譯圖片</translation>
    </message>
    <message>
        <source>ICC color profile</source>
        <translation>ICC 色彩描述檔</translation>
    </message>
    <message>
        <source>Location</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>File size</source>
        <translation>檔案大小</translation>
    </message>
    <message>
        <source>Aspect ratio</source>
        <translation>長寬比</translation>
    </message>
    <message>
        <source>Transparency</source>
        <translation>透明度</translation>
    </message>
    <message>
        <source>Supported</source>
        <translation>支援</translation>
    </message>
    <message>
        <source>Opaque</source>
        <translation>不透明</translation>
    </message>
    <message>
        <source>Display color space</source>
        <translation>顯示色彩空間</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>修改時間</translation>
    </message>
    <message>
        <source>Shooting parameters</source>
        <translation>拍攝參數</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>相機</translation>
    </message>
    <message>
        <source>Lens</source>
        <translation>鏡頭</translation>
    </message>
    <message>
        <source>Focal length</source>
        <translation>焦距</translation>
    </message>
    <message>
        <source>Aperture</source>
        <translation>光圈</translation>
    </message>
    <message>
        <source>Shutter speed</source>
        <translation>快門速度</translation>
    </message>
    <message>
        <source>ISO</source>
        <translation>ISO</translation>
    </message>
    <message>
        <source>Date taken</source>
        <translation>拍攝日期</translation>
    </message>
    <message>
        <source>Paired by file name: %1</source>
        <translation>依檔名配對：%1</translation>
    </message>
    <message>
        <source>Paired by ContentIdentifier: %1</source>
        <translation>依 ContentIdentifier 配對：%1</translation>
    </message>
    <message>
        <source>Live Photo</source>
        <translation>原況照片</translation>
    </message>
    <message>
        <source>Delete file</source>
        <translation>刪除檔案</translation>
    </message>
    <message>
        <source>Move %1 to the trash? It can be restored from the trash.</source>
        <translation>要將 %1 移到垃圾桶嗎？之後可從垃圾桶中復原。</translation>
    </message>
    <message>
        <source>The paired live-photo video %1 will also be moved to the trash.</source>
        <translation>配對的原況照片影片 %1 也會移到垃圾桶。</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>刪除</translation>
    </message>
    <message>
        <source>Could not move the file to the trash</source>
        <translation>無法將檔案移到垃圾桶</translation>
    </message>
    <message>
        <source>Rename file</source>
        <translation>重新命名檔案</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>重新命名</translation>
    </message>
    <message>
        <source>Change extension?</source>
        <translation>要變更副檔名嗎？</translation>
    </message>
    <message>
        <source>Changing the file extension may make the file unusable. Continue?</source>
        <translation>變更副檔名可能使檔案無法使用。要繼續嗎？</translation>
    </message>
    <message>
        <source>No file is open</source>
        <translation>沒有開啟的檔案</translation>
    </message>
    <message>
        <source>Save video as</source>
        <translation>影片另存新檔</translation>
    </message>
    <message>
        <source>Video saved</source>
        <translation>影片已儲存</translation>
    </message>
    <message>
        <source>Cannot save video; choose a different path</source>
        <translation>無法儲存影片，請選擇其他路徑</translation>
    </message>
    <message>
        <source>Image saved</source>
        <translation>圖片已儲存</translation>
    </message>
    <message>
        <source>Save original file as</source>
        <translation>原始檔案另存新檔</translation>
    </message>
    <message>
        <source>Keep the original file extension</source>
        <translation>請保留原始副檔名</translation>
    </message>
    <message>
        <source>Unable to open the containing folder</source>
        <translation>無法開啟所在資料夾</translation>
    </message>
    <message>
        <source>Unable to open the image in Preview</source>
        <translation>無法在「預覽程式」中開啟圖片</translation>
    </message>
    <message>
        <source>Image copied</source>
        <translation>圖片已拷貝</translation>
    </message>
    <message>
        <source>Export current frame…</source>
        <translation>匯出目前影格…</translation>
    </message>
    <message>
        <source>Export original video…</source>
        <translation>匯出原始影片…</translation>
    </message>
    <message>
        <source>Image information</source>
        <translation>圖片資訊</translation>
    </message>
    <message>
        <source>Copy selection</source>
        <translation>拷貝所選內容</translation>
    </message>
    <message>
        <source>Copy value</source>
        <translation>拷貝值</translation>
    </message>
    <message>
        <source>Welcome to Orvex</source>
        <translation>歡迎使用 Orvex</translation>
    </message>
    <message>
        <source>Orvex Settings</source>
        <translation>Orvex 設定</translation>
    </message>
    <message>
        <source>General / AI</source>
        <translation>一般 / AI</translation>
    </message>
    <message>
        <source>File associations</source>
        <translation>檔案關聯</translation>
    </message>
    <message>
        <source>Set up later</source>
        <translation>稍後設定</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>完成</translation>
    </message>
    <message>
        <source> or </source>
        <translation> 或 </translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>深色</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>淺色</translation>
    </message>
    <message>
        <source>Follow system</source>
        <translation>跟隨系統</translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation>外觀</translation>
    </message>
    <message>
        <source>About</source>
        <translation>關於</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>版本 %1</translation>
    </message>
    <message>
        <source>An independent image and video viewer.
Made for everyday browsing.</source>
        <translation>獨立的圖片與影片檢視器。
為日常瀏覽而生。</translation>
    </message>
    <message>
        <source>Image browsing · Video playback · Image editing · Text extraction
Local viewing and text extraction work offline.</source>
        <translation>圖片瀏覽 · 影片播放 · 圖片編輯 · 文字擷取
本機檢視和文字擷取可離線使用。</translation>
    </message>
    <message>
        <source>Test failed: %1</source>
        <translation>測試失敗：%1</translation>
    </message>
    <message>
        <source>Viewer</source>
        <translation>檢視器</translation>
    </message>
    <message>
        <source>Open files in new windows</source>
        <translation>在新視窗中開啟檔案</translation>
    </message>
    <message>
        <source>Keep existing viewers open when opening another file or folder.</source>
        <translation>開啟其他檔案或資料夾時保留已開啟的檢視器。</translation>
    </message>
    <message>
        <source>Customize the accent for selected tools, thumbnails and primary buttons. Changes apply immediately.</source>
        <translation>自訂選取工具、縮圖和主要按鈕的強調色。變更立即生效。</translation>
    </message>
    <message>
        <source>Custom color…</source>
        <translation>自訂顏色…</translation>
    </message>
    <message>
        <source>Primary button preview</source>
        <translation>主要按鈕預覽</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>統計</translation>
    </message>
    <message>
        <source>Send startup statistics (system and version)</source>
        <translation>傳送啟動統計（系統和版本）</translation>
    </message>
    <message>
        <source>Reports system version, architecture and app version once per launch. You can turn it off at any time.</source>
        <translation>每次啟動時回報一次系統版本、架構和應用程式版本。你可以隨時關閉。</translation>
    </message>
    <message>
        <source>No update notes yet.</source>
        <translation>暫無更新說明。</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>更新</translation>
    </message>
    <message>
        <source>Updating…</source>
        <translation>正在更新…</translation>
    </message>
    <message>
        <source>Verifying update…</source>
        <translation>正在驗證更新…</translation>
    </message>
    <message>
        <source>Restart to update</source>
        <translation>重新啟動以更新</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>重新啟動</translation>
    </message>
    <message>
        <source>Preparing update…</source>
        <translation>正在準備更新…</translation>
    </message>
    <message>
        <source>Preparing…</source>
        <translation>準備中…</translation>
    </message>
    <message>
        <source>Update failed</source>
        <translation>更新失敗</translation>
    </message>
    <message>
        <source>Hide update button</source>
        <translation>隱藏更新按鈕</translation>
    </message>
    <message>
        <source>Hide update button. Enable it again in Settings &gt; About.</source>
        <translation>隱藏更新按鈕。可在「設定 &gt; 關於」中重新開啟。</translation>
    </message>
    <message>
        <source>Downloaded. Restart to update.</source>
        <translation>已下載。重新啟動以更新。</translation>
    </message>
    <message>
        <source>Wait for active tasks to finish, then retry update.</source>
        <translation>請等待目前的工作完成後再重試更新。</translation>
    </message>
    <message>
        <source>Reopen file after update</source>
        <translation>更新後重新開啟檔案</translation>
    </message>
    <message>
        <source>AI reply refused: it names the same field twice in one JSON object.</source>
        <translation>已拒絕 AI 回覆：同一個 JSON 物件中出現了兩次相同的欄位。</translation>
    </message>
    <message>
        <source>[Shortened for display: the first %1 of %2 characters are shown. “Copy all” copies the whole text.]</source>
        <translation>[為便於顯示已截短：顯示了 %2 個字元中的前 %1 個。「全部複製」會複製完整文字。]</translation>
    </message>
    <message>
        <source>Unable to open the image in the default application</source>
        <translation>無法在預設應用程式中開啟圖片</translation>
    </message>
    <message>
        <source>This file is open, but you do not have permission to list its folder.</source>
        <translation>此檔案已開啟，但你沒有列出其所在資料夾的權限。</translation>
    </message>
    <message>
        <source>This JPEG uses 12-bit precision, which is not supported.</source>
        <translation>此 JPEG 使用 12 位元精度，不受支援。</translation>
    </message>
    <message>
        <source>The image is still loading; nothing was copied</source>
        <translation>圖片仍在載入，未複製任何內容</translation>
    </message>
    <message>
        <source>Translated images are saved as PNG: choose a name ending in .png</source>
        <translation>翻譯後的圖片以 PNG 格式儲存：請選擇以 .png 結尾的檔名</translation>
    </message>
    <message numerus="yes">
        <source>%1 bytes</source>
        <translation>
            <numerusform>%1 位元組</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 byte</source>
        <translation>
            <numerusform>%1 位元組</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Translating %n text region…</source>
        <translation>
            <numerusform>正在翻譯 %n 個文字區域…</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Translating %n text regions…</source>
        <translation>
            <numerusform>正在翻譯 %n 個文字區域…</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n character</source>
        <translation>
            <numerusform>%n 個字元</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n characters</source>
        <translation>
            <numerusform>%n 個字元</numerusform>
        </translation>
    </message>
    <message>
        <source>Original (%1)</source>
        <translation>原始檔案 (%1)</translation>
    </message>
    <message>
        <source>Media (%1)</source>
        <translation>媒體檔案 (%1)</translation>
    </message>
    <message>
        <source>More actions</source>
        <translation>更多操作</translation>
    </message>
    <message numerus="yes">
        <source>%n region kept unchanged: text layout or background repair unavailable.</source>
        <translation>
            <numerusform>%n 個區域維持原樣：無法排版文字或修復背景。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n regions kept unchanged: text layout or background repair unavailable.</source>
        <translation>
            <numerusform>%n 個區域維持原樣：無法排版文字或修復背景。</numerusform>
        </translation>
    </message>
    <message>
        <source>The paired live-photo video %1 will be renamed with it.</source>
        <translation>配對的原況照片影片 %1 會一起重新命名。</translation>
    </message>
    <message>
        <source>Save image as</source>
        <translation>圖片另存新檔</translation>
    </message>
    <message>
        <source>The original file was saved, without the rotation</source>
        <translation>已儲存原始檔案，未包含旋轉</translation>
    </message>
    <message>
        <source>Save failed</source>
        <translation>儲存失敗</translation>
    </message>
    <message>
        <source>The full-size image could not be loaded; nothing was copied</source>
        <translation>無法載入原尺寸圖片；未拷貝任何內容</translation>
    </message>
    <message>
        <source>You do not have permission to list this folder.</source>
        <translation>你沒有列出此資料夾的權限。</translation>
    </message>
    <message>
        <source>Nothing was found at %1</source>
        <translation>找不到 %1</translation>
    </message>
    <message>
        <source>Could not move the file to the trash: %1</source>
        <translation>無法將檔案移到垃圾桶：%1</translation>
    </message>
    <message>
        <source>Nothing was moved to the trash: the paired live-photo video could not be moved (%1)</source>
        <translation>未移動任何檔案到垃圾桶：無法移動配對的原況照片影片（%1）</translation>
    </message>
    <message>
        <source>The photo is in the trash, but its paired live-photo video stayed in the folder (%1)</source>
        <translation>照片已在垃圾桶中，但其配對的原況照片影片仍留在資料夾中（%1）</translation>
    </message>
    <message>
        <source>The folder was moved or removed</source>
        <translation>資料夾已被移動或刪除</translation>
    </message>
    <message>
        <source>bad request</source>
        <translation>請求無效</translation>
    </message>
    <message>
        <source>not authorized</source>
        <translation>未授權</translation>
    </message>
    <message>
        <source>access denied</source>
        <translation>拒絕存取</translation>
    </message>
    <message>
        <source>not found</source>
        <translation>找不到</translation>
    </message>
    <message>
        <source>request timed out</source>
        <translation>請求逾時</translation>
    </message>
    <message>
        <source>request too large</source>
        <translation>請求過大</translation>
    </message>
    <message>
        <source>too many requests</source>
        <translation>請求過多</translation>
    </message>
    <message>
        <source>internal server error</source>
        <translation>伺服器內部錯誤</translation>
    </message>
    <message>
        <source>bad gateway</source>
        <translation>閘道錯誤</translation>
    </message>
    <message>
        <source>service unavailable</source>
        <translation>服務無法使用</translation>
    </message>
    <message>
        <source>gateway timed out</source>
        <translation>閘道逾時</translation>
    </message>
    <message>
        <source>HTTP %1 (%2)</source>
        <comment>%1 is the status number, %2 its name</comment>
        <translation>HTTP %1（%2）</translation>
    </message>
    <message>
        <source>Reading the system keyring…</source>
        <translation>正在讀取系統鑰匙圈…</translation>
    </message>
    <message>
        <source>Installs when every Orvex window is closed</source>
        <translation>關閉所有 Orvex 視窗後安裝</translation>
    </message>
</context>
<context>
    <name>MediaExportController</name>
    <message>
        <source>Export current frame</source>
        <translation>匯出目前影格</translation>
    </message>
    <message>
        <source>Export original video</source>
        <translation>匯出原始影片</translation>
    </message>
    <message>
        <source>Keep the original video extension</source>
        <translation>請保留影片原本的副檔名</translation>
    </message>
    <message>
        <source>Exported: </source>
        <translation>已匯出：</translation>
    </message>
    <message>
        <source>Export failed: </source>
        <translation>匯出失敗：</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>匯出</translation>
    </message>
    <message>
        <source>Exporting…</source>
        <translation>正在匯出…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Video (%1)</source>
        <translation>影片 (%1)</translation>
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
    <name>MotionVideoExtraction</name>
    <message>
        <source>Live Photo pairing has changed</source>
        <translation>原況照片的配對已變更</translation>
    </message>
</context>
<context>
    <name>OcrCommandLine</name>
    <message>
        <source>PNG ancillary chunk runs past the end of the file</source>
        <translation>PNG 輔助資料區塊超出了檔案結尾</translation>
    </message>
    <message>
        <source>PNG ancillary chunk is too large</source>
        <translation>PNG 輔助資料區塊過大</translation>
    </message>
    <message>
        <source>PNG has too many chunks</source>
        <translation>PNG 的資料區塊過多</translation>
    </message>
    <message>
        <source>image not found: %1</source>
        <translation>找不到圖片：%1</translation>
    </message>
    <message>
        <source>failed to load image: %1 (%2)</source>
        <translation>無法載入圖片：%1（%2）</translation>
    </message>
    <message>
        <source>failed to load image: %1</source>
        <translation>無法載入圖片：%1</translation>
    </message>
    <message>
        <source>unknown engine: %1</source>
        <translation>未知的辨識引擎：%1</translation>
    </message>
    <message>
        <source>failed to write output: %1 (it is the input image)</source>
        <translation>無法寫入輸出：%1（它就是輸入的圖片）</translation>
    </message>
    <message>
        <source>failed to write output: %1</source>
        <translation>無法寫入輸出：%1</translation>
    </message>
</context>
<context>
    <name>OcrErrorText</name>
    <message>
        <source>Could not load ONNX Runtime: %1</source>
        <translation>無法載入 ONNX Runtime：%1</translation>
    </message>
    <message>
        <source>the library file was not found</source>
        <translation>找不到程式庫檔案</translation>
    </message>
    <message>
        <source>%1 does not provide the required API version %2</source>
        <translation>%1 不提供所需的 API 版本 %2</translation>
    </message>
    <message>
        <source>Could not start ONNX Runtime: %1</source>
        <translation>初始化 ONNX Runtime 失敗：%1</translation>
    </message>
    <message>
        <source>Text recognition failed: %1</source>
        <translation>文字辨識失敗：%1</translation>
    </message>
    <message>
        <source>Character list not found: %1</source>
        <translation>找不到字元表：%1</translation>
    </message>
    <message>
        <source>The character list charset.txt is empty</source>
        <translation>字元表 charset.txt 是空的</translation>
    </message>
    <message>
        <source>Recognition model not found: %1</source>
        <translation>找不到辨識模型：%1</translation>
    </message>
    <message>
        <source>The recognition model has no input or output</source>
        <translation>辨識模型缺少輸入或輸出</translation>
    </message>
    <message>
        <source>There is no image to recognise</source>
        <translation>沒有可辨識的圖片</translation>
    </message>
    <message>
        <source>The recognition model is not loaded</source>
        <translation>辨識模型未載入</translation>
    </message>
    <message>
        <source>The recognition model&apos;s input shape is not supported</source>
        <translation>不支援辨識模型的輸入形狀</translation>
    </message>
    <message>
        <source>The recognition model returned no result</source>
        <translation>辨識模型沒有傳回結果</translation>
    </message>
    <message>
        <source>The recognition model&apos;s output shape is not supported</source>
        <translation>不支援辨識模型的輸出形狀</translation>
    </message>
    <message>
        <source>The recognition model returned an empty result</source>
        <translation>辨識模型傳回了空結果</translation>
    </message>
    <message>
        <source>The recognition model does not match its character list</source>
        <translation>辨識模型與其字元表不相符</translation>
    </message>
    <message>
        <source>The character list does not match the recognition model: %1 / %2</source>
        <translation>字元表與辨識模型不相符：%1 / %2</translation>
    </message>
    <message>
        <source>The recognition model file is damaged: %1</source>
        <translation>辨識模型檔案已損毀：%1</translation>
    </message>
</context>
<context>
    <name>OverwriteReason</name>
    <message>
        <source>This file is no longer there.</source>
        <translation>此檔案已不存在。</translation>
    </message>
    <message numerus="yes">
        <source>This file holds %n pages; the edited picture keeps only the first.</source>
        <translation>
            <numerusform>此檔案有 %n 頁；編輯後的圖片只保留第一頁。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>This file holds an animation of %n frame; the edited picture is a still picture.</source>
        <translation>
            <numerusform>此檔案包含 %n 個影格的動畫；編輯後的圖片是靜態圖片。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>This file holds an animation of %n frames; the edited picture is a still picture.</source>
        <translation>
            <numerusform>此檔案包含 %n 個影格的動畫；編輯後的圖片是靜態圖片。</numerusform>
        </translation>
    </message>
    <message>
        <source>This file stores CMYK ink values; the edited picture stores its colours as RGB.</source>
        <translation>此檔案儲存 CMYK 油墨值；編輯後的圖片以 RGB 儲存色彩。</translation>
    </message>
    <message>
        <source>This file&apos;s picture data is damaged: part of it could not be read and shows grey, and a save over it would lose it.</source>
        <translation>此檔案的圖片資料已損毀：部分內容無法讀取並顯示為灰色，覆寫儲存會遺失這部分內容。</translation>
    </message>
    <message>
        <source>This file&apos;s format can be read but not written.</source>
        <translation>此檔案的格式可以讀取，但無法寫入。</translation>
    </message>
    <message>
        <source>This file is read-only.</source>
        <translation>此檔案為唯讀。</translation>
    </message>
    <message>
        <source>The folder holding this file is read-only.</source>
        <translation>此檔案所在的資料夾為唯讀。</translation>
    </message>
</context>
<context>
    <name>QFileDialog</name>
    <message>
        <source>Files of type:</source>
        <translation>檔案型態：</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>儲存(&amp;S)</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>另存新檔</translation>
    </message>
    <message>
        <source>%1 File</source>
        <translation>%1 檔案</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>所有檔案(*)</translation>
    </message>
</context>
<context>
    <name>QPlatformTheme</name>
    <message>
        <source>Save</source>
        <translation>儲存</translation>
    </message>
</context>
<context>
    <name>SecretStore</name>
    <message>
        <source>The key could not be saved in the system keyring. It is kept only until Orvex quits.</source>
        <translation>無法將金鑰儲存到系統鑰匙圈，它只會保留到 Orvex 結束為止。</translation>
    </message>
    <message>
        <source>The key could not be read: the system keyring cannot be reached.</source>
        <translation>無法讀取金鑰：無法連線到系統鑰匙圈。</translation>
    </message>
    <message>
        <source>The key could not be read: the system keyring stayed locked.</source>
        <translation>無法讀取金鑰：系統鑰匙圈仍處於鎖定狀態。</translation>
    </message>
    <message>
        <source>The key could not be read: the system keyring refused access.</source>
        <translation>無法讀取金鑰：系統鑰匙圈拒絕了存取。</translation>
    </message>
    <message>
        <source>The key could not be read from the system keyring.</source>
        <translation>無法從系統鑰匙圈讀取金鑰。</translation>
    </message>
    <message>
        <source>The key could not be saved: the system keyring cannot be reached. It is kept only until Orvex quits.</source>
        <translation>無法儲存金鑰：無法連線到系統鑰匙圈。它只會保留到 Orvex 結束為止。</translation>
    </message>
    <message>
        <source>The key could not be saved: the system keyring stayed locked. It is kept only until Orvex quits.</source>
        <translation>無法儲存金鑰：系統鑰匙圈仍處於鎖定狀態。它只會保留到 Orvex 結束為止。</translation>
    </message>
    <message>
        <source>The key could not be saved: the system keyring refused access. It is kept only until Orvex quits.</source>
        <translation>無法儲存金鑰：系統鑰匙圈拒絕了存取。它只會保留到 Orvex 結束為止。</translation>
    </message>
</context>
<context>
    <name>SettingsStore</name>
    <message>
        <source>its disk is read-only</source>
        <translation>所在磁碟為唯讀</translation>
    </message>
    <message>
        <source>its disk is full</source>
        <translation>所在磁碟已滿</translation>
    </message>
    <message>
        <source>Settings cannot be saved</source>
        <translation>無法儲存設定</translation>
    </message>
    <message>
        <source>a folder is in its place</source>
        <translation>該位置是一個資料夾</translation>
    </message>
    <message>
        <source>%1 is not a folder</source>
        <translation>%1 不是資料夾</translation>
    </message>
    <message>
        <source>the file could not be written</source>
        <translation>無法寫入該檔案</translation>
    </message>
    <message>
        <source>Orvex cannot save its settings in %1: %2. Changes made now are lost when Orvex quits.</source>
        <translation>Orvex 無法將設定儲存到 %1：%2。現在所做的變更將在 Orvex 結束時遺失。</translation>
    </message>
    <message>
        <source>it or its folder is locked against changes</source>
        <translation>它或它所在的資料夾已被鎖定，無法變更</translation>
    </message>
    <message>
        <source>there is no permission to change it or its folder</source>
        <translation>沒有變更它或它所在資料夾的權限</translation>
    </message>
</context>
<context>
    <name>UpdateNotesDialog</name>
    <message>
        <source>Update history</source>
        <translation>更新歷史</translation>
    </message>
    <message>
        <source>No update notes yet.</source>
        <translation>暫無更新說明。</translation>
    </message>
    <message>
        <source>Open release page</source>
        <translation>開啟發佈頁面</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>關閉</translation>
    </message>
</context>
<context>
    <name>UpdatePanel</name>
    <message>
        <source>Download manually</source>
        <translation>手動下載</translation>
    </message>
    <message>
        <source>Direct</source>
        <translation>直接連線</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>備用</translation>
    </message>
    <message>
        <source>Connection interrupted. Retry to resume the download.</source>
        <translation>連線中斷。重試即可繼續下載。</translation>
    </message>
    <message>
        <source>Not enough disk space. Free some space and retry.</source>
        <translation>磁碟空間不足。請釋放空間後重試。</translation>
    </message>
    <message>
        <source>Update verification failed. Retry or download a fresh installer.</source>
        <translation>更新驗證失敗。請重試或下載全新的安裝檔。</translation>
    </message>
    <message>
        <source>Preparing the installer timed out. Your current version is unchanged. Please retry.</source>
        <translation>準備安裝程式逾時。目前版本未受影響，請重試。</translation>
    </message>
    <message>
        <source>The update was rolled back. Your previous version is safe. You can retry or download manually.</source>
        <translation>更新已還原，先前的版本安然無恙。可重試或手動下載。</translation>
    </message>
    <message>
        <source>Could not write the update. Check disk space and application folder permissions, or download manually.</source>
        <translation>無法寫入更新。請檢查磁碟空間與應用程式資料夾權限，或手動下載。</translation>
    </message>
    <message>
        <source>Could not update Orvex. Please try again or download it manually.</source>
        <translation>無法更新 Orvex。請重試或手動下載。</translation>
    </message>
    <message>
        <source>The update could not finish. Your previous version backup is retained. Download the latest installer to repair the application.</source>
        <translation>更新未能完成，先前版本的備份已保留。請下載最新安裝檔以修復應用程式。</translation>
    </message>
    <message>
        <source>This update requires a newer system version.</source>
        <translation>此更新需要較新版本的系統。</translation>
    </message>
    <message>
        <source>Automatic updates are unavailable in this build.</source>
        <translation>此版本不支援自動更新。</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>檢查更新</translation>
    </message>
    <message>
        <source>This copy was not installed by the Orvex installer, so it can only be updated manually.</source>
        <translation>此副本並非由 Orvex 安裝程式安裝，只能手動更新。</translation>
    </message>
    <message>
        <source>Checking for updates…</source>
        <translation>正在檢查更新…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Orvex %1 is up to date.</source>
        <translation>Orvex %1 已是最新版本。</translation>
    </message>
    <message>
        <source>%1 available  ·  current %2</source>
        <translation>%1 可用  ·  目前 %2</translation>
    </message>
    <message>
        <source>Download update</source>
        <translation>下載更新</translation>
    </message>
    <message>
        <source>Open download page</source>
        <translation>開啟下載頁面</translation>
    </message>
    <message>
        <source>Verifying update…</source>
        <translation>正在驗證更新…</translation>
    </message>
    <message>
        <source>%1 downloaded. Quit to install without reopening, or restart to update now.</source>
        <translation>%1 已下載。結束即可安裝而不重新開啟，或立即重新啟動以更新。</translation>
    </message>
    <message>
        <source>Restart to update</source>
        <translation>重新啟動以更新</translation>
    </message>
    <message>
        <source>Preparing update. You can continue using this window…</source>
        <translation>正在準備更新，您可以繼續使用此視窗…</translation>
    </message>
    <message>
        <source>Installing update…</source>
        <translation>正在安裝更新…</translation>
    </message>
    <message>
        <source>Updated to Orvex %1.</source>
        <translation>已更新至 Orvex %1。</translation>
    </message>
    <message>
        <source>Update cancelled. The downloaded portion is kept for your next attempt.</source>
        <translation>更新已取消。已下載的部分會保留，供下次繼續。</translation>
    </message>
    <message>
        <source>Resume update</source>
        <translation>繼續更新</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>重試</translation>
    </message>
    <message>
        <source>Update history</source>
        <translation>更新記錄</translation>
    </message>
    <message>
        <source>Download source</source>
        <translation>下載來源</translation>
    </message>
    <message>
        <source>Applies to the next check or download. Downloaded packages are reused.</source>
        <translation>於下次檢查或下載時生效。已下載的安裝檔會被重複使用。</translation>
    </message>
    <message>
        <source>Automatically check for and download updates</source>
        <translation>自動檢查並下載更新</translation>
    </message>
    <message>
        <source>Show Update in the title bar when a new version is available</source>
        <translation>有新版本時在標題列顯示「更新」</translation>
    </message>
    <message>
        <source>Downloading update… %1</source>
        <translation>正在下載更新… %1</translation>
    </message>
    <message>
        <source>Another open copy of Orvex is already working on this update. Install it from there, or quit that copy and retry here.</source>
        <translation>另一個已開啟的 Orvex 正在處理此更新。請在那裡安裝，或結束那個 Orvex 後在此重試。</translation>
    </message>
    <message>
        <source>Another copy of Orvex is still open. Quit it, then choose Retry to install the update.</source>
        <translation>另一個 Orvex 仍在開啟中。請先結束它，然後選擇「重試」以安裝更新。</translation>
    </message>
    <message>
        <source>The download server sent the update in a form that cannot be checked. Retry later or download it manually.</source>
        <translation>下載伺服器以無法驗證的形式傳送了更新。請稍後重試或手動下載。</translation>
    </message>
    <message>
        <source>This update cannot be installed: its build number is not higher than that of the installed copy. Wait for a corrected release or download it manually.</source>
        <translation>無法安裝此更新：其建置編號不高於已安裝副本的建置編號。請等候修正後的版本，或手動下載。</translation>
    </message>
    <message>
        <source>This copy cannot update itself: its application folder can be written by other users. Remove their write access to that folder, or update Orvex manually.</source>
        <translation>此副本無法自行更新：其他使用者可以寫入它所在的應用程式資料夾。請取消其他使用者對該資料夾的寫入權限，或手動更新 Orvex。</translation>
    </message>
    <message>
        <source>The update server redirected to an insecure (http) address, so nothing was downloaded. Try again later or download the update manually.</source>
        <translation>更新伺服器重新導向到不安全的 (http) 位址，因此未下載任何內容。請稍後再試，或手動下載更新。</translation>
    </message>
    <message>
        <source>The server answered with error %1. Retry later or download the update manually.</source>
        <translation>伺服器回應錯誤 %1。請稍後重試，或手動下載更新。</translation>
    </message>
    <message>
        <source>The server cannot be reached. Check the internet connection, then retry.</source>
        <translation>無法連線到伺服器。請檢查網路連線，然後重試。</translation>
    </message>
    <message>
        <source>The release information from the update server is unreadable. Retry later or download the update manually.</source>
        <translation>無法讀取更新伺服器上的版本資訊。請稍後重試，或手動下載更新。</translation>
    </message>
    <message>
        <source>Orvex %1 is held back because its install was rolled back. Choose Check for updates to install it anyway.</source>
        <translation>Orvex %1 的安裝已還原，因此暫不自動安裝。如仍要安裝，請選擇「檢查更新」。</translation>
    </message>
    <message>
        <source>The update server did not answer in time. Retry later or download the update manually.</source>
        <translation>更新伺服器未能及時回應。請稍後重試，或手動下載更新。</translation>
    </message>
    <message>
        <source>The update server&apos;s certificate is not trusted by this system, so nothing was downloaded. Retry later or download the update manually.</source>
        <translation>此系統不信任更新伺服器的憑證，因此未下載任何內容。請稍後重試，或手動下載更新。</translation>
    </message>
    <message>
        <source>The update server&apos;s answer is not release information (a network sign-in page, perhaps). Sign in to the network if needed, then retry.</source>
        <translation>更新伺服器回應的不是版本資訊（可能是網路登入頁面）。如有需要請先登入網路，然後重試。</translation>
    </message>
    <message>
        <source>Another Orvex window is already installing %1. It installs when every Orvex window is closed.</source>
        <translation>另一個 Orvex 視窗正在安裝 %1。關閉所有 Orvex 視窗後即會安裝。</translation>
    </message>
</context>
<context>
    <name>VideoPlayerWidget</name>
    <message>
        <source>Playback speed</source>
        <translation>播放速度</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>音量</translation>
    </message>
    <message>
        <source>Previous · Left</source>
        <translation>上一個 · 左方向鍵</translation>
    </message>
    <message>
        <source>Next · Right</source>
        <translation>下一個 · 右方向鍵</translation>
    </message>
    <message>
        <source>Seek · Shift + Left / Right: 5 seconds</source>
        <translation>跳轉 · Shift + 左 / 右方向鍵：5 秒</translation>
    </message>
    <message>
        <source>Cannot play this video. The file may be damaged or its codec is unsupported.</source>
        <translation>無法播放此影片。檔案可能已損毀，或其編碼格式不受支援。</translation>
    </message>
    <message>
        <source>Pause · Space</source>
        <translation>暫停 · 空白鍵</translation>
    </message>
    <message>
        <source>Play / replay · Space</source>
        <translation>播放 / 重播 · 空白鍵</translation>
    </message>
    <message>
        <source>Mute / unmute · M</source>
        <translation>靜音 / 取消靜音 · M</translation>
    </message>
    <message>
        <source>Exit fullscreen · Esc</source>
        <translation>結束全螢幕 · Esc</translation>
    </message>
    <message>
        <source>Fullscreen · F11 / double-click</source>
        <translation>全螢幕 · F11 / 按兩下</translation>
    </message>
    <message>
        <source>The file is empty</source>
        <translation>檔案是空的</translation>
    </message>
    <message>
        <source>This file has no picture (audio only)</source>
        <translation>此檔案沒有畫面（僅音訊）</translation>
    </message>
</context>
<context>
    <name>ViewerWelcomePage</name>
    <message>
        <source>Drop images, videos or a folder here to start browsing</source>
        <translation>將圖片、影片或資料夾拖放到這裡即可開始瀏覽</translation>
    </message>
    <message>
        <source>Open file or folder</source>
        <translation>開啟檔案或資料夾</translation>
    </message>
</context>
</TS>
