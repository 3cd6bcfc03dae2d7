<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>AssociationActions</name>
    <message>
        <source>PNG image</source>
        <translation>PNG 画像</translation>
    </message>
    <message>
        <source>JPEG image</source>
        <translation>JPEG 画像</translation>
    </message>
    <message>
        <source>Bitmap image</source>
        <translation>ビットマップ画像</translation>
    </message>
    <message>
        <source>GIF image</source>
        <translation>GIF 画像</translation>
    </message>
    <message>
        <source>WebP image</source>
        <translation>WebP 画像</translation>
    </message>
    <message>
        <source>TIFF image</source>
        <translation>TIFF 画像</translation>
    </message>
    <message>
        <source>SVG vector image</source>
        <translation>SVG ベクター画像</translation>
    </message>
    <message>
        <source>iPhone Live Photo</source>
        <translation>iPhone Live Photo</translation>
    </message>
    <message>
        <source>HEIC photo</source>
        <translation>HEIC 写真</translation>
    </message>
    <message>
        <source>HEIF photo</source>
        <translation>HEIF 写真</translation>
    </message>
    <message>
        <source>HIF photo</source>
        <translation>HIF 写真</translation>
    </message>
    <message>
        <source>AVIF image</source>
        <translation>AVIF 画像</translation>
    </message>
    <message>
        <source>MP4 video</source>
        <translation>MP4 ビデオ</translation>
    </message>
    <message>
        <source>M4V video</source>
        <translation>M4V ビデオ</translation>
    </message>
    <message>
        <source>MOV video</source>
        <translation>MOV ビデオ</translation>
    </message>
    <message>
        <source>MKV video</source>
        <translation>MKV ビデオ</translation>
    </message>
    <message>
        <source>WebM video</source>
        <translation>WebM ビデオ</translation>
    </message>
    <message>
        <source>AVI video</source>
        <translation>AVI ビデオ</translation>
    </message>
    <message>
        <source>WMV video</source>
        <translation>WMV ビデオ</translation>
    </message>
    <message>
        <source>Not applied</source>
        <translation>適用されていません</translation>
    </message>
    <message>
        <source>Use system settings</source>
        <translation>システム設定を使用してください</translation>
    </message>
    <message>
        <source>Setting failed</source>
        <translation>設定に失敗しました</translation>
    </message>
    <message>
        <source>Run the packaged Orvex.app from Applications to configure file associations.</source>
        <translation>ファイルの関連付けを設定するには、「アプリケーション」からパッケージ版の Orvex.app を起動してください。</translation>
    </message>
    <message>
        <source>macOS did not apply the change; this format is still opened by %1. You can change it in Finder → Get Info → Open with → Change All.</source>
        <translation>macOS は変更を適用しませんでした。この形式は引き続き %1 で開かれます。Finder →「情報を見る」→「このアプリケーションで開く」→「すべてを変更」で変更できます。</translation>
    </message>
    <message>
        <source>macOS did not apply the change. You can change it in Finder → Get Info → Open with → Change All.</source>
        <translation>macOS は変更を適用しませんでした。Finder →「情報を見る」→「このアプリケーションで開く」→「すべてを変更」で変更できます。</translation>
    </message>
    <message>
        <source>Start Orvex from its program folder (Orvex.app) to configure file associations.</source>
        <translation>ファイルの関連付けを設定するには、プログラムフォルダ（Orvex.app）から Orvex を起動してください。</translation>
    </message>
    <message>
        <source>The desktop did not apply the change; this format is still opened by %1. You can change it in your desktop&apos;s default applications settings or in the file manager&apos;s “Open With” dialog.</source>
        <translation>デスクトップは変更を適用しませんでした。この形式は引き続き %1 で開かれます。デスクトップの既定のアプリケーション設定か、ファイルマネージャの「アプリケーションで開く」ダイアログで変更できます。</translation>
    </message>
    <message>
        <source>The desktop did not apply the change. You can change it in your desktop&apos;s default applications settings or in the file manager&apos;s “Open With” dialog.</source>
        <translation>デスクトップは変更を適用しませんでした。デスクトップの既定のアプリケーション設定か、ファイルマネージャの「アプリケーションで開く」ダイアログで変更できます。</translation>
    </message>
    <message>
        <source>it is not a regular file but a named pipe, a socket or a device</source>
        <translation>通常のファイルではなく、名前付きパイプ、ソケット、またはデバイスです</translation>
    </message>
    <message>
        <source>it is too large to be a settings file</source>
        <translation>設定ファイルとしては大きすぎます</translation>
    </message>
    <message>
        <source>another program keeps it locked</source>
        <translation>別のプログラムがロックしています</translation>
    </message>
    <message>
        <source>another program kept changing it</source>
        <translation>別のプログラムが変更し続けました</translation>
    </message>
    <message>
        <source>it is a folder, not a file</source>
        <translation>ファイルではなくフォルダです</translation>
    </message>
    <message>
        <source>a file stands where its folder belongs</source>
        <translation>フォルダがあるべき場所にファイルがあります</translation>
    </message>
    <message>
        <source>it or its folder is locked against changes (immutable)</source>
        <translation>ファイルまたはフォルダが変更できないようにロックされています (immutable)</translation>
    </message>
    <message>
        <source>you have no permission to change it or its folder</source>
        <translation>ファイルまたはフォルダを変更する権限がありません</translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation>ディスクがいっぱいです</translation>
    </message>
    <message>
        <source>the disk is mounted read-only</source>
        <translation>ディスクが読み取り専用でマウントされています</translation>
    </message>
    <message>
        <source>The default applications could not be saved to %1: %2.</source>
        <translation>既定のアプリケーションを %1 に保存できませんでした: %2。</translation>
    </message>
</context>
<context>
    <name>ColorPickerDialog</name>
    <message>
        <source>Accent color</source>
        <translation>アクセントカラー</translation>
    </message>
    <message>
        <source>Quick colors</source>
        <translation>クイックカラー</translation>
    </message>
    <message>
        <source>Changes apply immediately</source>
        <translation>変更はすぐに反映されます</translation>
    </message>
    <message>
        <source>Original</source>
        <translation>元の色</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>完了</translation>
    </message>
</context>
<context>
    <name>DesktopFiles</name>
    <message>
        <source>the file is no longer there</source>
        <translation>ファイルがもう存在しません</translation>
    </message>
    <message>
        <source>the trash folder cannot be written</source>
        <translation>ゴミ箱フォルダに書き込めません</translation>
    </message>
    <message>
        <source>this drive has no trash folder that can be used</source>
        <translation>このドライブには使用できるゴミ箱フォルダがありません</translation>
    </message>
    <message>
        <source>the file cannot be taken out of its folder; check the folder&apos;s permissions</source>
        <translation>ファイルをフォルダから取り出せません。フォルダのアクセス権を確認してください</translation>
    </message>
    <message>
        <source>the name is too long</source>
        <translation>名前が長すぎます</translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation>ディスクがいっぱいです</translation>
    </message>
    <message>
        <source>the trash already holds too many files with this name</source>
        <translation>ゴミ箱にこの名前のファイルが多すぎます</translation>
    </message>
    <message>
        <source>the drive is read-only</source>
        <translation>ドライブが読み取り専用です</translation>
    </message>
</context>
<context>
    <name>EditSaveDialog</name>
    <message>
        <source>Save your edits?</source>
        <translation>編集内容を保存しますか？</translation>
    </message>
    <message>
        <source>Overwrite the original image or save a separate copy.</source>
        <translation>元の画像を上書きするか、別のコピーとして保存します。</translation>
    </message>
    <message>
        <source>Discard changes</source>
        <translation>変更を破棄</translation>
    </message>
    <message>
        <source>Keep editing</source>
        <translation>編集を続ける</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>上書き</translation>
    </message>
    <message>
        <source>This file was changed by another program since you began editing. Overwrite replaces that newer version.</source>
        <translation>編集を始めた後、このファイルは別のプログラムによって変更されました。上書きすると、その新しいバージョンが置き換えられます。</translation>
    </message>
    <message>
        <source>Overwrite newer file</source>
        <translation>最新版を上書き</translation>
    </message>
    <message>
        <source>Save as</source>
        <translation>名前を付けて保存</translation>
    </message>
    <message>
        <source>%1 It cannot be overwritten: save a separate copy.</source>
        <extracomment>%1 is one sentence saying why the file cannot be overwritten.</extracomment>
        <translation>%1上書きできないため、別のコピーとして保存してください。</translation>
    </message>
    <message>
        <source>Overwrite leaves out: %1.</source>
        <extracomment>%1 lists what the saved file would not hold, as the message after a save names it.</extracomment>
        <translation>上書きすると保持されません: %1。</translation>
    </message>
    <message>
        <source>%1 Use Save as.</source>
        <extracomment>%1 is one sentence saying why the file cannot be overwritten.</extracomment>
        <translation>%1「名前を付けて保存」を使ってください。</translation>
    </message>
</context>
<context>
    <name>FeedbackDialog</name>
    <message>
        <source>Problem report</source>
        <translation>不具合の報告</translation>
    </message>
    <message>
        <source>Feature suggestion</source>
        <translation>機能の提案</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>その他</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>フィードバック</translation>
    </message>
    <message>
        <source>Tell us what could be better. Your feedback goes straight to the developer.</source>
        <translation>改善してほしい点をお聞かせください。フィードバックは開発者に直接届きます。</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>種類</translation>
    </message>
    <message>
        <source>Describe the problem or your suggestion...</source>
        <translation>問題の内容やご提案を入力してください...</translation>
    </message>
    <message>
        <source>Contact (optional) - so we can reply to you</source>
        <translation>連絡先（任意）- 返信が必要な場合</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Send feedback</source>
        <translation>フィードバックを送信</translation>
    </message>
    <message>
        <source>%1 / %2</source>
        <translation>%1 / %2</translation>
    </message>
    <message>
        <source>Sending...</source>
        <translation>送信中...</translation>
    </message>
    <message>
        <source>Please write a few words first.</source>
        <translation>まず何か書いてください。</translation>
    </message>
    <message>
        <source>Please keep it within %1 characters.</source>
        <translation>%1 文字以内で入力してください。</translation>
    </message>
    <message>
        <source>Sending failed. Your text is kept as a draft on this device - please try again later.</source>
        <translation>送信に失敗しました。入力内容はこのデバイスに下書きとして保存されています。後でもう一度お試しください。</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
    <message>
        <source>Thank you - your feedback has been sent.</source>
        <translation>ありがとうございます。フィードバックを送信しました。</translation>
    </message>
    <message>
        <source>This copy of Orvex has no feedback service configured, so feedback cannot be sent from it.</source>
        <translation>この Orvex にはフィードバックの送信先が設定されていないため、ここからフィードバックを送信できません。</translation>
    </message>
    <message>
        <source>A contact can be at most %1 characters long; anything longer is cut off.</source>
        <translation>連絡先は最大 %1 文字です。それを超える部分は切り捨てられます。</translation>
    </message>
</context>
<context>
    <name>FileAssociationSettings</name>
    <message>
        <source>System managed</source>
        <translation>システムが管理</translation>
    </message>
    <message>
        <source>The system always keeps one default app for each format, so a whole section cannot be cleared. Use a row&apos;s “Change” to switch a format to another app.</source>
        <translation>システムは形式ごとに必ず 1 つの既定のアプリを保持するため、セクション全体を解除することはできません。行の「変更」で形式を別のアプリに切り替えてください。</translation>
    </message>
    <message>
        <source>Setting…</source>
        <translation>設定中…</translation>
    </message>
    <message>
        <source>Updating default applications…</source>
        <translation>既定のアプリケーションを更新しています…</translation>
    </message>
    <message>
        <source>Could not update default applications.</source>
        <translation>既定のアプリケーションを更新できませんでした。</translation>
    </message>
    <message>
        <source>The list has been refreshed after the “Open with” choice for %1.</source>
        <translation>%1 の「このアプリケーションで開く」の選択に合わせて一覧を更新しました。</translation>
    </message>
    <message>
        <source>No change was made for %1.</source>
        <translation>%1 は変更されませんでした。</translation>
    </message>
    <message>
        <source>To change the app for %1, select a file in Finder → Get Info → Open with → Change All.</source>
        <translation>%1 のアプリを変更するには、Finder でファイルを選択 → 情報を見る → このアプリケーションで開く → すべてを変更 を使ってください。</translation>
    </message>
    <message>
        <source>The desktop did not accept the change. To change the app for %1, use your desktop&apos;s default applications settings or the file manager&apos;s “Open With” dialog.</source>
        <translation>デスクトップは変更を受け付けませんでした。%1 のアプリを変更するには、デスクトップの既定のアプリケーション設定か、ファイルマネージャの「アプリケーションで開く」ダイアログを使ってください。</translation>
    </message>
    <message>
        <source>Cannot reveal the application.</source>
        <translation>アプリケーションを表示できません。</translation>
    </message>
    <message>
        <source>Change default app</source>
        <translation>既定のアプリを変更</translation>
    </message>
    <message>
        <source>The system always keeps one default app for each format, so a default cannot be set to “none”. To change the app for %1, select a file in Finder → Get Info → Open with → Change All.</source>
        <translation>システムは形式ごとに必ず 1 つの既定のアプリを保持するため、既定を「なし」にはできません。%1 のアプリを変更するには、Finder でファイルを選択 → 情報を見る → このアプリケーションで開く → すべてを変更 を使ってください。</translation>
    </message>
    <message>
        <source>The system always keeps one default app for each format, so a default cannot be set to “none”. To change the app for %1, choose another one with “Open picker”, or use your desktop&apos;s default applications settings.</source>
        <translation>システムは形式ごとに必ず 1 つの既定のアプリを保持するため、既定を「なし」にはできません。%1 のアプリを変更するには、「選択画面を開く」で別のアプリを選ぶか、デスクトップの既定のアプリケーション設定を使ってください。</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Open picker</source>
        <translation>選択画面を開く</translation>
    </message>
    <message>
        <source>Choose the default application to open %1 files:</source>
        <translation>%1 ファイルを開く既定のアプリケーションを選択:</translation>
    </message>
    <message>
        <source>Choose other app…</source>
        <translation>ほかのアプリを選択…</translation>
    </message>
    <message>
        <source>Set as default app</source>
        <translation>既定のアプリに設定</translation>
    </message>
    <message>
        <source>Choose Application</source>
        <translation>アプリケーションを選択</translation>
    </message>
    <message>
        <source>Current default</source>
        <translation>現在の既定</translation>
    </message>
    <message>
        <source>File associations</source>
        <translation>ファイルの関連付け</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>形式</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>種類</translation>
    </message>
    <message>
        <source>Default application</source>
        <translation>既定のアプリケーション</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>操作</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>更新</translation>
    </message>
    <message>
        <source>Image formats (%1)</source>
        <translation>画像形式（%1）</translation>
    </message>
    <message>
        <source>Video formats (%1)</source>
        <translation>動画形式（%1）</translation>
    </message>
    <message>
        <source>A tick means Orvex is the current default for that format. Tick to set it right away. You can also select a file in Finder → Get Info → Open with → Change All. Only formats listed below are registered; video codecs depend on the system.</source>
        <translation>チェックは Orvex がその形式の現在の既定アプリであることを示します。チェックするとすぐに設定されます。Finder でファイルを選択 → 情報を見る → このアプリケーションで開く → すべてを変更 でも設定できます。登録されるのは下の形式だけです。動画コーデックはシステムによります。</translation>
    </message>
    <message>
        <source>Show application in Finder</source>
        <translation>Finder でアプリケーションを表示</translation>
    </message>
    <message>
        <source>Run the packaged .app to configure associations. Install it in Applications first.</source>
        <translation>関連付けを設定するには、パッケージ版の .app を実行してください。先に「アプリケーション」にインストールしてください。</translation>
    </message>
    <message>
        <source>A tick means Orvex is the current default for that format. Tick to set it right away. You can also choose the default in your desktop&apos;s default applications settings or in the file manager&apos;s “Open With” dialog. Only formats listed below are registered; video codecs depend on the system.</source>
        <translation>チェックは Orvex がその形式の現在の既定アプリであることを示します。チェックするとすぐに設定されます。デスクトップの既定のアプリケーション設定や、ファイルマネージャの「アプリケーションで開く」ダイアログでも選べます。登録されるのは下の形式だけです。動画コーデックはシステムによります。</translation>
    </message>
    <message>
        <source>Show application in file manager</source>
        <translation>ファイルマネージャでアプリケーションを表示</translation>
    </message>
    <message>
        <source>Start Orvex from its program folder (Orvex.app) to configure associations.</source>
        <translation>関連付けを設定するには、プログラムフォルダ（Orvex.app）から Orvex を起動してください。</translation>
    </message>
    <message>
        <source>Change ›</source>
        <translation>変更 ›</translation>
    </message>
    <message>
        <source>Open system default settings</source>
        <translation>システムの既定設定を開く</translation>
    </message>
    <message>
        <source>Change with “Open with”</source>
        <translation>「このアプリケーションで開く」で変更</translation>
    </message>
    <message>
        <source>Welcome to Orvex</source>
        <translation>Orvex へようこそ</translation>
    </message>
    <message>
        <source>Installation complete. Use “Set as default app” to open images and videos with Orvex, or tick individual formats below. You can skip this and return to More → Settings → File associations later.</source>
        <translation>インストールが完了しました。「既定のアプリに設定」で画像と動画を Orvex で開くようにするか、下で形式を個別にチェックしてください。スキップして、後で その他 → 設定 → ファイルの関連付け から設定することもできます。</translation>
    </message>
    <message>
        <source>Drag Orvex.app into Applications first, then quit this copy and launch the installed app. File associations will be offered there; do not associate files with a copy on the disk image.</source>
        <translation>まず Orvex.app を「アプリケーション」にドラッグし、このコピーを終了してインストールしたアプリを起動してください。ファイルの関連付けはそちらで提案されます。ディスクイメージ上のコピーに関連付けないでください。</translation>
    </message>
    <message>
        <source>Move the Orvex.app program folder into the Applications folder of your home folder first, then quit this copy and start the moved one. File associations will be offered there; do not associate files with a copy on a removable disk or in a download folder.</source>
        <translation>まず Orvex.app プログラムフォルダをホームフォルダの Applications フォルダに移動し、このコピーを終了して移動先のものを起動してください。ファイルの関連付けはそちらで提案されます。リムーバブルディスクやダウンロードフォルダにあるコピーには関連付けないでください。</translation>
    </message>
    <message numerus="yes">
        <source>Updated %n format.</source>
        <translation>
            <numerusform>%n 個の形式を更新しました。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Updated %n formats.</source>
        <translation>
            <numerusform>%n 個の形式を更新しました。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n did not take effect: %1</source>
        <translation>
            <numerusform>%n 個は反映されませんでした: %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Default application updated for %n format.</source>
        <translation>
            <numerusform>%n 個の形式の既定のアプリケーションを更新しました。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Default application updated for %n formats.</source>
        <translation>
            <numerusform>%n 個の形式の既定のアプリケーションを更新しました。</numerusform>
        </translation>
    </message>
    <message>
        <source>No file manager answered. The application is in %1.</source>
        <translation>ファイルマネージャーが応答しませんでした。アプリケーションは %1 にあります。</translation>
    </message>
    <message>
        <source>Orvex (other copy: %1)</source>
        <translation>Orvex（別のコピー: %1）</translation>
    </message>
    <message>
        <source>No change was made.</source>
        <translation>変更はありません。</translation>
    </message>
    <message>
        <source>Open formats in this copy?</source>
        <translation>このコピーで形式を開きますか？</translation>
    </message>
    <message>
        <source>Formats set to Orvex now open in another copy of Orvex (%1). After this change, every format set to Orvex will open in this copy (%2) instead.</source>
        <translation>Orvex に設定された形式は、現在別の Orvex のコピー（%1）で開かれます。この変更の後は、Orvex に設定されたすべての形式がこのコピー（%2）で開かれるようになります。</translation>
    </message>
    <message>
        <source>Use this copy</source>
        <translation>このコピーを使う</translation>
    </message>
</context>
<context>
    <name>FileRename</name>
    <message>
        <source>File name cannot be empty</source>
        <translation>ファイル名を空にすることはできません</translation>
    </message>
    <message>
        <source>File name cannot start or end with a space</source>
        <translation>ファイル名の先頭または末尾に空白は使用できません</translation>
    </message>
    <message>
        <source>Invalid file name</source>
        <translation>無効なファイル名です</translation>
    </message>
    <message>
        <source>File name contains invalid characters</source>
        <translation>ファイル名に無効な文字が含まれています</translation>
    </message>
    <message>
        <source>Source file does not exist</source>
        <translation>元のファイルが存在しません</translation>
    </message>
    <message>
        <source>The name is unchanged</source>
        <translation>名前が変更されていません</translation>
    </message>
    <message>
        <source>A file with that name already exists</source>
        <translation>同じ名前のファイルが既に存在します</translation>
    </message>
    <message>
        <source>The paired video name already exists</source>
        <translation>ペアの動画の名前が既に存在します</translation>
    </message>
    <message>
        <source>Could not rename the file. Check permissions and whether it is in use.</source>
        <translation>ファイルの名前を変更できませんでした。アクセス権と、ファイルが使用中でないかを確認してください。</translation>
    </message>
    <message>
        <source>Could not rename the paired video. Check permissions and whether it is in use.</source>
        <translation>ペアの動画の名前を変更できませんでした。アクセス権と、ファイルが使用中でないかを確認してください。</translation>
    </message>
    <message>
        <source>Could not rename the paired video, and the file could not get its former name back. It keeps its new name.</source>
        <translation>ペアの動画の名前を変更できず、ファイルを元の名前に戻すこともできませんでした。ファイルは新しい名前のままです。</translation>
    </message>
    <message>
        <source>File name is too long</source>
        <translation>ファイル名が長すぎます</translation>
    </message>
</context>
<context>
    <name>FirstRunAssociationDialog</name>
    <message>
        <source>Make Orvex your default image viewer</source>
        <translation>Orvex を既定の画像ビューアにする</translation>
    </message>
    <message>
        <source>Ticked formats will open with Orvex when double-clicked; all are ticked by default. You can change this any time in Settings → File associations. This prompt appears only once.</source>
        <translation>チェックした形式はダブルクリックで Orvex で開きます。既定ではすべてチェックされています。設定 → ファイルの関連付け でいつでも変更できます。この案内は一度だけ表示されます。</translation>
    </message>
    <message>
        <source>Image formats (%1)</source>
        <translation>画像形式（%1）</translation>
    </message>
    <message>
        <source>Video formats (%1)</source>
        <translation>動画形式（%1）</translation>
    </message>
    <message>
        <source>Unticked formats are left unchanged</source>
        <translation>チェックしていない形式は変更されません</translation>
    </message>
    <message>
        <source>Not now</source>
        <translation>今はしない</translation>
    </message>
    <message>
        <source>Set as default</source>
        <translation>既定に設定</translation>
    </message>
    <message>
        <source>Setup complete</source>
        <translation>設定が完了しました</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>完了</translation>
    </message>
    <message>
        <source>Open system settings</source>
        <translation>システム設定を開く</translation>
    </message>
    <message>
        <source>Select none</source>
        <translation>すべて解除</translation>
    </message>
    <message>
        <source>Signature format</source>
        <translation>代表的な形式</translation>
    </message>
    <message>
        <source>Select all</source>
        <translation>すべて選択</translation>
    </message>
    <message>
        <source>Setting…</source>
        <translation>設定中…</translation>
    </message>
    <message>
        <source>Setting defaults did not finish. Nothing was changed; you can try again later in Settings → File associations.</source>
        <translation>既定の設定が完了しませんでした。何も変更されていません。後で 設定 → ファイルの関連付け からやり直せます。</translation>
    </message>
    <message>
        <source>Run the packaged Orvex.app from Applications to configure file associations.</source>
        <translation>ファイルの関連付けを設定するには、「アプリケーション」からパッケージ版の Orvex.app を実行してください。</translation>
    </message>
    <message>
        <source>Start Orvex from its program folder (Orvex.app) to configure file associations.</source>
        <translation>ファイルの関連付けを設定するには、プログラムフォルダ（Orvex.app）から Orvex を起動してください。</translation>
    </message>
    <message>
        <source>Of %1 formats, %2 now open with Orvex. The remaining %3 could not be updated automatically; you can change them in Settings → File associations or Finder → Get Info → Open with → Change All.</source>
        <translation>%1 個の形式のうち %2 個が Orvex で開くようになりました。残りの %3 個は自動で更新できませんでした。設定 → ファイルの関連付け か、Finder → 情報を見る → このアプリケーションで開く → すべてを変更 で変更できます。</translation>
    </message>
    <message>
        <source>Set as default (%1)</source>
        <translation>既定に設定済み（%1）</translation>
    </message>
    <message>
        <source>Not applied (%1)</source>
        <translation>未適用（%1）</translation>
    </message>
    <message numerus="yes">
        <source>%n format now opens with Orvex when double-clicked.</source>
        <translation>
            <numerusform>%n 個の形式がダブルクリックで Orvex で開くようになりました。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>All %n formats now open with Orvex when double-clicked.</source>
        <translation>
            <numerusform>%n 個の形式すべてがダブルクリックで Orvex で開くようになりました。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n format now opens with Orvex.</source>
        <translation>
            <numerusform>%n 個の形式が Orvex で開くようになりました。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n formats now open with Orvex.</source>
        <translation>
            <numerusform>%n 個の形式が Orvex で開くようになりました。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n format could not be updated automatically; you can change it in Settings → File associations or in your desktop&apos;s default applications settings.</source>
        <translation>
            <numerusform>%n 個の形式は自動で更新できませんでした。設定 → ファイルの関連付け か、デスクトップの既定のアプリケーション設定で変更できます。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n formats could not be updated automatically; you can change them in Settings → File associations or in your desktop&apos;s default applications settings.</source>
        <translation>
            <numerusform>%n 個の形式は自動で更新できませんでした。設定 → ファイルの関連付け か、デスクトップの既定のアプリケーション設定で変更できます。</numerusform>
        </translation>
    </message>
    <message>
        <source>Setup failed</source>
        <translation>設定できませんでした</translation>
    </message>
    <message>
        <source>Setup incomplete</source>
        <translation>設定は一部のみ完了</translation>
    </message>
</context>
<context>
    <name>ImageEditorWidget</name>
    <message>
        <source>Save edited image as</source>
        <translation>編集した画像を別名で保存</translation>
    </message>
    <message>
        <source>Save failed</source>
        <translation>保存に失敗しました</translation>
    </message>
    <message>
        <source>Another program changed this file while it was being saved, so it was not overwritten. Your edits are still open.</source>
        <translation>保存中に別のプログラムがこのファイルを変更したため、上書きしませんでした。編集内容はそのまま開いています。</translation>
    </message>
    <message>
        <source>Rectangle</source>
        <translation>四角形</translation>
    </message>
    <message>
        <source>Ellipse</source>
        <translation>楕円</translation>
    </message>
    <message>
        <source>Arrow</source>
        <translation>矢印</translation>
    </message>
    <message>
        <source>Pen</source>
        <translation>ペン</translation>
    </message>
    <message>
        <source>Mosaic</source>
        <translation>モザイク</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>テキスト</translation>
    </message>
    <message>
        <source>Crop</source>
        <translation>切り抜き</translation>
    </message>
    <message>
        <source>Copy edited image</source>
        <translation>編集した画像をコピー</translation>
    </message>
    <message>
        <source>Fit to window · Scroll to zoom, Space or middle button to pan</source>
        <translation>ウィンドウに合わせる · スクロールで拡大縮小、スペースキーまたは中ボタンで移動</translation>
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
        <translation>完了</translation>
    </message>
    <message>
        <source>Free</source>
        <translation>自由</translation>
    </message>
    <message>
        <source>Original</source>
        <translation>元の比率</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>適用</translation>
    </message>
    <message>
        <source>Saving…</source>
        <translation>保存中…</translation>
    </message>
    <message>
        <source>comment</source>
        <translation>コメント</translation>
    </message>
    <message>
        <source>Undo · %1</source>
        <comment>%1 is the undo key, such as Ctrl+Z</comment>
        <translation>取り消す · %1</translation>
    </message>
    <message>
        <source>colour profile</source>
        <translation>カラープロファイル</translation>
    </message>
    <message>
        <source>text %1</source>
        <translation>テキスト %1</translation>
    </message>
    <message>
        <source>text</source>
        <translation>テキスト</translation>
    </message>
    <message>
        <source>Not kept, as this file type cannot hold it: %1.</source>
        <translation>このファイル形式には入らないため保持されませんでした: %1。</translation>
    </message>
    <message>
        <source>metadata</source>
        <translation>メタデータ</translation>
    </message>
    <message>
        <source>Not kept, as it is damaged: %1.</source>
        <translation>破損しているため保持されませんでした: %1。</translation>
    </message>
    <message>
        <source>Colours are stored with 8 bits per channel; the original had 16.</source>
        <translation>色はチャンネルあたり 8 ビットで保存されました（元は 16 ビット）。</translation>
    </message>
    <message>
        <source>Image saved.</source>
        <translation>画像を保存しました。</translation>
    </message>
    <message>
        <source>Photoshop resources</source>
        <translation>Photoshop リソース</translation>
    </message>
    <message>
        <source>extended XMP</source>
        <translation>拡張 XMP</translation>
    </message>
    <message>
        <source>thumbnail</source>
        <translation>サムネイル</translation>
    </message>
    <message>
        <source>unedited picture</source>
        <translation>編集前の画像</translation>
    </message>
    <message>
        <source>depth map</source>
        <translation>深度マップ</translation>
    </message>
    <message>
        <source>Photoshop paths</source>
        <translation>Photoshop パス</translation>
    </message>
    <message>
        <source>the regions cut away, such as named faces</source>
        <translation>切り取られた領域（名前付きの顔など）</translation>
    </message>
    <message>
        <source>the panorama layout</source>
        <translation>パノラマの配置</translation>
    </message>
    <message>
        <source>the IPTC preview</source>
        <translation>IPTC プレビュー</translation>
    </message>
    <message>
        <source>the preview in the maker notes</source>
        <translation>メーカーノート内のプレビュー</translation>
    </message>
    <message>
        <source>the pictures in the maker segments</source>
        <translation>メーカー独自のセグメント内の画像</translation>
    </message>
    <message>
        <source>parts of the maker notes</source>
        <translation>メーカーノートの一部</translation>
    </message>
    <message>
        <source>parts of the EXIF</source>
        <translation>EXIF の一部</translation>
    </message>
    <message>
        <source>the keywords</source>
        <translation>キーワード</translation>
    </message>
    <message>
        <source>the description</source>
        <translation>説明</translation>
    </message>
    <message>
        <source>the title</source>
        <translation>タイトル</translation>
    </message>
    <message>
        <source>the user comment</source>
        <translation>ユーザーコメント</translation>
    </message>
    <message>
        <source>the comment</source>
        <translation>コメント</translation>
    </message>
    <message>
        <source>the %1 field %2</source>
        <translation>%1 のフィールド %2</translation>
    </message>
    <message>
        <source>the content credentials</source>
        <translation>コンテンツ認証情報</translation>
    </message>
    <message>
        <source>another copy of the picture found in the file</source>
        <translation>ファイル内で見つかった画像の別のコピー</translation>
    </message>
    <message>
        <source>Not kept, as the editor writes it only into JPEG and PNG files: %1.</source>
        <translation>エディターは JPEG と PNG ファイルにのみ書き込むため保持されませんでした: %1。</translation>
    </message>
    <message>
        <source>Left out, as it no longer matches the edited picture: %1.</source>
        <translation>編集後の画像と合わなくなったため除外しました: %1。</translation>
    </message>
    <message>
        <source>Colours are stored as RGB, without the original&apos;s CMYK colour profile.</source>
        <translation>色は RGB で保存されました（元の CMYK カラープロファイルは含まれません）。</translation>
    </message>
    <message>
        <source>Colours are stored as RGB, without the original&apos;s colour profile.</source>
        <translation>色は RGB で保存されました（元のカラープロファイルは含まれません）。</translation>
    </message>
    <message>
        <source>Not kept: page 2 of the TIFF; only the first page was saved.</source>
        <translation>保持されませんでした: TIFF の 2 ページ目。最初のページだけが保存されました。</translation>
    </message>
    <message>
        <source>Not kept: pages 2–%1 of the TIFF; only the first page was saved.</source>
        <translation>保持されませんでした: TIFF の 2～%1 ページ目。最初のページだけが保存されました。</translation>
    </message>
    <message>
        <source>Not kept: the animation (%1 frames); the first frame was saved.</source>
        <translation>保持されませんでした: アニメーション（%1 フレーム）。最初のフレームが保存されました。</translation>
    </message>
    <message>
        <source>Not kept: the CMYK ink values and the CMYK colour profile; colours are stored as RGB.</source>
        <translation>保持されませんでした: CMYK のインキ値と CMYK カラープロファイル。色は RGB で保存されました。</translation>
    </message>
    <message>
        <source>Not kept: the CMYK ink values; colours are stored as RGB.</source>
        <translation>保持されませんでした: CMYK のインキ値。色は RGB で保存されました。</translation>
    </message>
    <message>
        <source>Not kept, as the file system refused them: the file&apos;s attributes %1.</source>
        <translation>ファイルシステムが拒否したため保持されませんでした: ファイルの属性 %1。</translation>
    </message>
    <message>
        <source>Not kept: the file&apos;s group %1; the file now belongs to your own group.</source>
        <translation>保持されませんでした: ファイルのグループ %1。ファイルは現在あなた自身のグループに属しています。</translation>
    </message>
    <message>
        <source>This name now leads to another file, so nothing was written. Your edits are still open.</source>
        <translation>この名前は現在別のファイルを指しているため、何も書き込まれませんでした。編集内容はそのまま残っています。</translation>
    </message>
    <message>
        <source>maker segments</source>
        <translation>メーカー独自のセグメント</translation>
    </message>
    <message>
        <source>the second picture stored after the photo (an HDR gain map)</source>
        <translation>写真の後ろに保存された 2 枚目の画像（HDR ゲインマップ）</translation>
    </message>
    <message>
        <source>the second picture stored after the photo</source>
        <translation>写真の後ろに保存された 2 枚目の画像</translation>
    </message>
    <message>
        <source>the pictures stored after the photo that its index does not list</source>
        <translation>写真の後ろに保存された、インデックスに載っていない画像</translation>
    </message>
    <message>
        <source>the pictures in the maker&apos;s data stored after the photo</source>
        <translation>写真の後ろに保存されたメーカーデータ内の画像</translation>
    </message>
    <message>
        <source>the video stored after the photo</source>
        <translation>写真の後ろに保存された動画</translation>
    </message>
    <message>
        <source>the data stored after the picture</source>
        <translation>画像の後ろに保存されたデータ</translation>
    </message>
    <message>
        <source>Not kept: %1.</source>
        <translation>保持されませんでした: %1。</translation>
    </message>
    <message>
        <source>%1 Save the edit under another name.</source>
        <extracomment>%1 is one sentence saying why the file cannot be replaced.</extracomment>
        <translation>%1別の名前で保存してください。</translation>
    </message>
    <message>
        <source>the second EXIF block</source>
        <translation>2 つ目の EXIF ブロック</translation>
    </message>
    <message>
        <source>the XMP&apos;s description of what is stored after the photo</source>
        <translation>写真の後ろに保存されたものについての XMP の記述</translation>
    </message>
    <message>
        <source>Not kept, as a file holds only one EXIF block: %1.</source>
        <translation>ファイルに入る EXIF ブロックは 1 つだけのため保持されませんでした: %1。</translation>
    </message>
    <message>
        <source>Not kept, as the file does not hold what it describes: %1.</source>
        <translation>記述されている内容がファイルにないため保持されませんでした: %1。</translation>
    </message>
    <message>
        <source>Left out, as it held a picture: %1.</source>
        <extracomment>%1 lists text fields of the photo&apos;s metadata (its keywords, its description) that went whole or in part.</extracomment>
        <translation>画像を含んでいたため除外しました: %1。</translation>
    </message>
</context>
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
    <message>
        <source>Open in default application</source>
        <translation>既定のアプリケーションで開く</translation>
    </message>
</context>
<context>
    <name>ImageTranslation</name>
    <message>
        <source>Cancelled</source>
        <translation>キャンセルされました</translation>
    </message>
    <message>
        <source>Missing source image</source>
        <translation>元の画像がありません</translation>
    </message>
    <message>
        <source>Insufficient memory</source>
        <translation>メモリが不足しています</translation>
    </message>
    <message>
        <source>Expected JSON with a regions array</source>
        <translation>regions 配列を含む JSON の応答が必要です</translation>
    </message>
    <message>
        <source>Invalid translated text</source>
        <translation>翻訳テキストが無効です</translation>
    </message>
    <message>
        <source>Translation too large</source>
        <translation>翻訳が大きすぎます</translation>
    </message>
    <message>
        <source>Invalid OCR region ID</source>
        <translation>OCR 領域の ID が無効です</translation>
    </message>
    <message>
        <source>Duplicate OCR region ID</source>
        <translation>OCR 領域の ID が重複しています</translation>
    </message>
    <message>
        <source>Missing region box</source>
        <translation>領域の枠がありません</translation>
    </message>
    <message>
        <source>Invalid region box</source>
        <translation>領域の枠が無効です</translation>
    </message>
    <message>
        <source>Region box outside image</source>
        <translation>領域の枠が画像の外にあります</translation>
    </message>
    <message>
        <source>Region too small</source>
        <translation>領域が小さすぎます</translation>
    </message>
    <message>
        <source>No translatable regions</source>
        <translation>翻訳できる領域がありません</translation>
    </message>
</context>
<context>
    <name>ImageViewerToolBar</name>
    <message>
        <source>Open folder</source>
        <translation>フォルダを開く</translation>
    </message>
    <message>
        <source>Open file or folder</source>
        <translation>ファイルまたはフォルダを開く</translation>
    </message>
    <message>
        <source>Previous image</source>
        <translation>前の画像</translation>
    </message>
    <message>
        <source>Next image</source>
        <translation>次の画像</translation>
    </message>
    <message>
        <source>Show/hide thumbnails</source>
        <translation>サムネイルの表示/非表示</translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation>縮小</translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation>拡大</translation>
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
        <source>Extract text</source>
        <translation>テキストを抽出</translation>
    </message>
    <message>
        <source>Copy recognized text</source>
        <translation>認識したテキストをコピー</translation>
    </message>
    <message>
        <source>Edit image</source>
        <translation>画像を編集</translation>
    </message>
    <message>
        <source>Translate image</source>
        <translation>画像を翻訳</translation>
    </message>
    <message>
        <source>Save image as</source>
        <translation>画像を別名で保存</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>More tools</source>
        <translation>その他のツール</translation>
    </message>
    <message>
        <source>Delete file</source>
        <translation>ファイルを削除</translation>
    </message>
    <message>
        <source>Switch to 1:1</source>
        <translation>1:1 表示に切り替え</translation>
    </message>
    <message>
        <source>Fit to window</source>
        <translation>ウインドウに合わせる</translation>
    </message>
    <message>
        <source>Save video as</source>
        <translation>ビデオを別名で保存</translation>
    </message>
</context>
<context>
    <name>ImageViewerWidget</name>
    <message>
        <source>No image opened</source>
        <translation>画像が開かれていません</translation>
    </message>
    <message>
        <source>Previous image</source>
        <translation>前の画像</translation>
    </message>
    <message>
        <source>Next image</source>
        <translation>次の画像</translation>
    </message>
    <message>
        <source>Pause · Space</source>
        <translation>一時停止 · スペース</translation>
    </message>
    <message>
        <source>Play / replay · Space</source>
        <translation>再生 / もう一度再生 · スペース</translation>
    </message>
    <message>
        <source>Previous frame</source>
        <translation>前のフレーム</translation>
    </message>
    <message>
        <source>Next frame</source>
        <translation>次のフレーム</translation>
    </message>
    <message>
        <source>Drag to move · double-click to reset</source>
        <translation>ドラッグで移動 · ダブルクリックで元の位置へ</translation>
    </message>
    <message>
        <source>Drag to choose a frame</source>
        <translation>ドラッグしてフレームを選択</translation>
    </message>
    <message>
        <source>Frame %1</source>
        <translation>フレーム %1</translation>
    </message>
    <message numerus="yes">
        <source>OCR done: %n line</source>
        <translation>
            <numerusform>文字認識完了：%n 行</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>OCR done: %n lines</source>
        <translation>
            <numerusform>文字認識完了：%n 行</numerusform>
        </translation>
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
    <name>MainWindow</name>
    <message>
        <source>This file is open, but macOS has not allowed browsing its folder.</source>
        <translation>このファイルは開かれていますが、macOS がフォルダの閲覧を許可していません。</translation>
    </message>
    <message>
        <source>Select folder…</source>
        <translation>フォルダを選択…</translation>
    </message>
    <message>
        <source>Already the first image</source>
        <translation>最初の画像です</translation>
    </message>
    <message>
        <source>Already the last image</source>
        <translation>最後の画像です</translation>
    </message>
    <message>
        <source>Check for updates…</source>
        <translation>アップデートを確認…</translation>
    </message>
    <message>
        <source>Keep window on top</source>
        <translation>ウインドウを最前面に表示</translation>
    </message>
    <message>
        <source>View original</source>
        <translation>元の画像を表示</translation>
    </message>
    <message>
        <source>View translation</source>
        <translation>翻訳を表示</translation>
    </message>
    <message>
        <source>Save translated image…</source>
        <translation>翻訳画像を保存…</translation>
    </message>
    <message>
        <source>Translate image</source>
        <translation>画像を翻訳</translation>
    </message>
    <message>
        <source>Copy all</source>
        <translation>すべてコピー</translation>
    </message>
    <message>
        <source>No text yet</source>
        <translation>テキストはまだありません</translation>
    </message>
    <message>
        <source>Recognize</source>
        <translation>認識</translation>
    </message>
    <message>
        <source>Translate</source>
        <translation>翻訳</translation>
    </message>
    <message>
        <source>Local OCR text will appear here.</source>
        <translation>ローカル OCR のテキストがここに表示されます。</translation>
    </message>
    <message>
        <source>Translate to generate an image with translated text in place.</source>
        <translation>翻訳すると、テキストをその場で訳文に置き換えた画像を作成します。</translation>
    </message>
    <message>
        <source>Local extraction is offline. AI actions send the image and recognized text.</source>
        <translation>ローカル抽出はオフラインです。AI 操作では画像と認識したテキストを送信します。</translation>
    </message>
    <message>
        <source>AI Polish</source>
        <translation>AI 校正</translation>
    </message>
    <message>
        <source>AI Recognize</source>
        <translation>AI 認識</translation>
    </message>
    <message>
        <source>Translate again</source>
        <translation>もう一度翻訳</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>Open image / video</source>
        <translation>画像 / ビデオを開く</translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation>フォルダを開く</translation>
    </message>
    <message>
        <source>Open file or folder</source>
        <translation>ファイルまたはフォルダを開く</translation>
    </message>
    <message>
        <source>Open containing folder</source>
        <translation>含まれているフォルダを開く</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>フィードバック</translation>
    </message>
    <message>
        <source>Open this folder</source>
        <translation>このフォルダを開く</translation>
    </message>
    <message>
        <source>Source file is incomplete. Available pixels are shown; missing data requires the original file.</source>
        <translation>元のファイルが不完全です。利用できるピクセルを表示しています。欠けているデータには元のファイルが必要です。</translation>
    </message>
    <message>
        <source>Incomplete source file. Save As preserves its original bytes.</source>
        <translation>元のファイルが不完全です。「別名で保存」は元のバイトをそのまま保持します。</translation>
    </message>
    <message>
        <source>Source file is damaged. Part of its picture could not be read and is shown grey; edits can only be saved as a copy.</source>
        <translation>元のファイルが破損しています。画像の一部を読み込めずグレーで表示しています。編集内容はコピーとしてのみ保存できます。</translation>
    </message>
    <message>
        <source>Damaged source file. Overwriting it would lose what could not be read.</source>
        <translation>元のファイルが破損しています。上書きすると、読み込めなかった部分が失われます。</translation>
    </message>
    <message>
        <source>No readable text found. For small or blurry text, try a close-up image or AI recognition.</source>
        <translation>読み取れるテキストが見つかりません。小さい文字やぼやけた文字には、接写した画像か AI 認識をお試しください。</translation>
    </message>
    <message>
        <source>No images</source>
        <translation>画像がありません</translation>
    </message>
    <message>
        <source>This folder has no supported images or videos.</source>
        <translation>このフォルダには対応する画像やビデオがありません。</translation>
    </message>
    <message>
        <source>Cannot open %1</source>
        <translation>%1 を開けません</translation>
    </message>
    <message>
        <source>OCR recognizing...</source>
        <translation>OCR 認識中...</translation>
    </message>
    <message>
        <source>OCR recognizing</source>
        <translation>OCR 認識中</translation>
    </message>
    <message>
        <source>Cached OCR failed</source>
        <translation>キャッシュされた OCR は失敗しました</translation>
    </message>
    <message>
        <source>OCR failed</source>
        <translation>OCR に失敗しました</translation>
    </message>
    <message>
        <source>Quorvelind engine is not bundled in this build.</source>
        <translation>このビルドには Quorvelind エンジンが含まれていません。</translation>
    </message>
    <message>
        <source>Could not create OCR engine: %1</source>
        <translation>OCR エンジンを作成できません: %1</translation>
    </message>
    <message>
        <source>Recognition failed</source>
        <translation>認識に失敗しました</translation>
    </message>
    <message>
        <source>Cached OCR</source>
        <translation>キャッシュされた OCR</translation>
    </message>
    <message>
        <source>Recognition done</source>
        <translation>認識が完了しました</translation>
    </message>
    <message>
        <source>%1: %2 lines</source>
        <translation>%1: %2 行</translation>
    </message>
    <message>
        <source>Result copied to clipboard</source>
        <translation>結果をクリップボードにコピーしました</translation>
    </message>
    <message>
        <source>Text copied</source>
        <translation>テキストをコピーしました</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>言語</translation>
    </message>
    <message>
        <source>Language changes apply immediately and are saved for next launch.</source>
        <translation>言語の変更はすぐに反映され、次回の起動にも保存されます。</translation>
    </message>
    <message>
        <source>Live Photos</source>
        <translation>Live Photos</translation>
    </message>
    <message>
        <source>Merge same-name photos and short videos</source>
        <translation>同じ名前の写真と短いビデオをまとめる</translation>
    </message>
    <message>
        <source>AI Service</source>
        <translation>AI サービス</translation>
    </message>
    <message>
        <source>Configure an OpenAI Chat Completions compatible vision service</source>
        <translation>OpenAI Chat Completions 互換のビジョンサービスを設定します</translation>
    </message>
    <message>
        <source>Text model</source>
        <translation>テキストモデル</translation>
    </message>
    <message>
        <source>Vision model</source>
        <translation>ビジョンモデル</translation>
    </message>
    <message>
        <source>Translate to</source>
        <translation>翻訳先</translation>
    </message>
    <message>
        <source>Follow UI language</source>
        <translation>表示言語に合わせる</translation>
    </message>
    <message>
        <source>Chinese</source>
        <translation>中国語</translation>
    </message>
    <message>
        <source>English</source>
        <translation>英語</translation>
    </message>
    <message>
        <source>Text model name</source>
        <translation>テキストモデル名</translation>
    </message>
    <message>
        <source>Vision model name</source>
        <translation>ビジョンモデル名</translation>
    </message>
    <message>
        <source>AI polish, recognition, or translation sends the current image and local OCR text to the configured service.</source>
        <translation>AI による校正・認識・翻訳では、現在の画像とローカル OCR のテキストを設定したサービスに送信します。</translation>
    </message>
    <message>
        <source>You can test whether the current AI configuration works.</source>
        <translation>現在の AI 設定が動作するかテストできます。</translation>
    </message>
    <message>
        <source>Test</source>
        <translation>テスト</translation>
    </message>
    <message>
        <source>Please fill in API Key, Base URL, and at least one model name first.</source>
        <translation>先に API Key、Base URL、少なくとも 1 つのモデル名を入力してください。</translation>
    </message>
    <message>
        <source>Testing connection: %1</source>
        <translation>接続をテスト中: %1</translation>
    </message>
    <message>
        <source>Test passed: service returned a response. HTTP %1</source>
        <translation>テスト成功: サービスが応答しました。HTTP %1</translation>
    </message>
    <message>
        <source>Test failed: HTTP %1, empty response body.</source>
        <translation>テスト失敗: HTTP %1、応答本文が空です。</translation>
    </message>
    <message>
        <source>Test failed: HTTP %1, no text parsed. Response: %2</source>
        <translation>テスト失敗: HTTP %1、テキストを読み取れませんでした。応答: %2</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Please configure API Key, Base URL, and Vision Model in Settings first.</source>
        <translation>先に設定で API Key、Base URL、ビジョンモデルを設定してください。</translation>
    </message>
    <message>
        <source>Could not encode the current image.</source>
        <translation>現在の画像をエンコードできません。</translation>
    </message>
    <message>
        <source>Processing...</source>
        <translation>処理中...</translation>
    </message>
    <message>
        <source>AI request failed: %1</source>
        <translation>AI リクエストに失敗しました: %1</translation>
    </message>
    <message>
        <source>AI request failed: %1
%2</source>
        <translation>AI リクエストに失敗しました: %1
%2</translation>
    </message>
    <message>
        <source>AI returned no text. HTTP %1, empty response body.</source>
        <translation>AI からテキストが返されませんでした。HTTP %1、応答本文が空です。</translation>
    </message>
    <message>
        <source>AI returned no text. HTTP %1, response:
%2</source>
        <translation>AI からテキストが返されませんでした。HTTP %1、応答:
%2</translation>
    </message>
    <message>
        <source>Loading original image…</source>
        <translation>元の画像を読み込み中…</translation>
    </message>
    <message>
        <source>Editing source budget: 256 MiB (about 67 megapixels)</source>
        <translation>編集できる元画像の上限: 256 MiB（約 6700 万画素）</translation>
    </message>
    <message>
        <source>Edit · load the full-resolution original</source>
        <translation>編集 · フル解像度の元画像を読み込みます</translation>
    </message>
    <message>
        <source>Clean up the existing local OCR text.</source>
        <translation>既存のローカル OCR テキストを整えます。</translation>
    </message>
    <message>
        <source>Select the folder containing this file</source>
        <translation>このファイルを含むフォルダを選択</translation>
    </message>
    <message>
        <source>Elapsed: %1 s</source>
        <translation>経過: %1 秒</translation>
    </message>
    <message>
        <source>The file no longer exists. It may have been moved or deleted.</source>
        <translation>ファイルが存在しません。移動または削除された可能性があります。</translation>
    </message>
    <message>
        <source>The file is empty (0 bytes).</source>
        <translation>ファイルが空です（0 バイト）。</translation>
    </message>
    <message>
        <source>The file cannot be read. Check its permissions or whether another app is using it.</source>
        <translation>ファイルを読み取れません。アクセス権や、他のアプリが使用中でないかを確認してください。</translation>
    </message>
    <message>
        <source>no extension</source>
        <translation>拡張子なし</translation>
    </message>
    <message>
        <source>The extension is %1, but the content is actually %2.</source>
        <translation>拡張子は %1 ですが、内容は実際には %2 です。</translation>
    </message>
    <message>
        <source>The image is too large to decode.</source>
        <translation>画像が大きすぎてデコードできません。</translation>
    </message>
    <message>
        <source>The file may be damaged or incomplete.</source>
        <translation>ファイルが破損しているか、不完全な可能性があります。</translation>
    </message>
    <message>
        <source>This image uses a format or feature that is not supported.</source>
        <translation>この画像はサポートされていない形式または機能を使用しています。</translation>
    </message>
    <message>
        <source>The decoder for this image format is unavailable.</source>
        <translation>この画像形式のデコーダを利用できません。</translation>
    </message>
    <message>
        <source>The content is not a recognized image. The file may not be an image, or it is damaged.</source>
        <translation>内容は認識できる画像ではありません。画像ではないか、破損している可能性があります。</translation>
    </message>
    <message>
        <source>Test failed: HTTPS requires OpenSSL next to the executable (libssl/libcrypto). Raw error: %1</source>
        <translation>テスト失敗：HTTPS には実行ファイルの隣に OpenSSL（libssl/libcrypto）が必要です。元のエラー：%1</translation>
    </message>
    <message>
        <source>Test failed: could not connect to %1. Check the Base URL host and port, and make sure the local API service is running. Raw error: %2</source>
        <translation>テスト失敗：%1 に接続できませんでした。Base URL のホストとポートを確認し、ローカル API サービスが動作していることを確認してください。元のエラー：%2</translation>
    </message>
    <message>
        <source> Current port is 1445; if you are using the local reverse-proxy service shown in the screenshot, change it to 1455.</source>
        <translation> 現在のポートは 1445 です。スクリーンショットのローカル リバースプロキシ サービスを使っている場合は 1455 に変更してください。</translation>
    </message>
    <message>
        <source>Test failed: service host %1 was not found. Check the Base URL. Raw error: %2</source>
        <translation>テスト失敗：サービスホスト %1 が見つかりません。Base URL を確認してください。元のエラー：%2</translation>
    </message>
    <message>
        <source>Test failed: request to %1 timed out or was canceled. Make sure the local API service is available. Raw error: %2</source>
        <translation>テスト失敗：%1 へのリクエストがタイムアウトしたか、キャンセルされました。ローカル API サービスが利用できることを確認してください。元のエラー：%2</translation>
    </message>
    <message>
        <source>Test failed: TLS handshake with %1 failed. Check the certificate chain and that OpenSSL 1.1 is bundled. Raw error: %2</source>
        <translation>テスト失敗：%1 との TLS ハンドシェイクに失敗しました。証明書チェーンと OpenSSL 1.1 の同梱を確認してください。元のエラー：%2</translation>
    </message>
    <message>
        <source>Test failed: %1; request URL: %2</source>
        <translation>テスト失敗：%1。リクエスト URL：%2</translation>
    </message>
    <message>
        <source>Test failed: %1; %2; request URL: %3</source>
        <translation>テスト失敗：%1。%2。リクエスト URL：%3</translation>
    </message>
    <message>
        <source>Not sent: the API key would travel unencrypted to %1. Use an https:// Base URL.</source>
        <translation>送信していません：API キーが暗号化されずに %1 へ送られます。https:// の Base URL を使ってください。</translation>
    </message>
    <message>
        <source>AI reply larger than 16 MiB</source>
        <translation>AI の応答が 16 MiB を超えています</translation>
    </message>
    <message>
        <source>Editing supports up to 256 MiB of source pixels (about 67 megapixels)</source>
        <translation>編集できるのは元画像のピクセルが 256 MiB（約 6700 万画素）までです</translation>
    </message>
    <message>
        <source>Loading original image for editing…</source>
        <translation>編集用に元の画像を読み込んでいます…</translation>
    </message>
    <message>
        <source>Unable to load a complete original image for editing</source>
        <translation>編集用に完全な元の画像を読み込めません</translation>
    </message>
    <message>
        <source>Processing</source>
        <translation>処理中</translation>
    </message>
    <message>
        <source>Cannot play animation: </source>
        <translation>アニメーションを再生できません：</translation>
    </message>
    <message>
        <source>Cannot prepare motion-photo playback</source>
        <translation>モーションフォトの再生を準備できません</translation>
    </message>
    <message>
        <source>Cannot prepare motion photo: </source>
        <translation>モーションフォトを準備できません：</translation>
    </message>
    <message>
        <source>Source file changed</source>
        <translation>元のファイルが変更されました</translation>
    </message>
    <message>
        <source>Cannot play this motion photo</source>
        <translation>このモーションフォトを再生できません</translation>
    </message>
    <message>
        <source>Motion-photo playback failed: </source>
        <translation>モーションフォトの再生に失敗しました：</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>ライブ</translation>
    </message>
    <message>
        <source>Live photo</source>
        <translation>Live Photo</translation>
    </message>
    <message>
        <source>Return to photo · Esc (Space to pause / resume)</source>
        <translation>写真に戻る · Esc（スペースで一時停止 / 再開）</translation>
    </message>
    <message>
        <source>Play live photo · Space</source>
        <translation>Live Photo を再生 · スペース</translation>
    </message>
    <message>
        <source>Extracting text regions locally…</source>
        <translation>ローカルでテキスト領域を抽出しています…</translation>
    </message>
    <message>
        <source>Waiting for the vision service to locate and translate text…</source>
        <translation>ビジョンサービスがテキストを検出して翻訳するのを待っています…</translation>
    </message>
    <message>
        <source>Translation received; building the image…</source>
        <translation>翻訳を受信しました。画像を作成しています…</translation>
    </message>
    <message>
        <source>Service: %1 s · Image rendering: %2 s</source>
        <translation>サービス: %1 秒 · 画像描画: %2 秒</translation>
    </message>
    <message>
        <source>Unable to build the translated image: %1. Try again or check the vision model.</source>
        <translation>翻訳画像を作成できません: %1。もう一度試すか、ビジョンモデルを確認してください。</translation>
    </message>
    <message>
        <source>Translated image ready</source>
        <translation>翻訳画像の準備ができました</translation>
    </message>
    <message>
        <source>Save translated image</source>
        <translation>翻訳画像を保存</translation>
    </message>
    <message>
        <source>Choose another path to keep the original</source>
        <translation>元の画像を残すには別の保存先を選んでください</translation>
    </message>
    <message>
        <source>Translated image saved</source>
        <translation>翻訳画像を保存しました</translation>
    </message>
    <message>
        <source>Unable to save translated image</source>
        <translation>翻訳画像を保存できません</translation>
    </message>
    <message>
        <source>ICC color profile</source>
        <translation>ICC カラープロファイル</translation>
    </message>
    <message>
        <source>Location</source>
        <translation>場所</translation>
    </message>
    <message>
        <source>File size</source>
        <translation>ファイルサイズ</translation>
    </message>
    <message>
        <source>Aspect ratio</source>
        <translation>アスペクト比</translation>
    </message>
    <message>
        <source>Transparency</source>
        <translation>透明度</translation>
    </message>
    <message>
        <source>Supported</source>
        <translation>あり</translation>
    </message>
    <message>
        <source>Opaque</source>
        <translation>不透明</translation>
    </message>
    <message>
        <source>Display color space</source>
        <translation>表示色空間</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>変更日時</translation>
    </message>
    <message>
        <source>Shooting parameters</source>
        <translation>撮影情報</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>カメラ</translation>
    </message>
    <message>
        <source>Lens</source>
        <translation>レンズ</translation>
    </message>
    <message>
        <source>Focal length</source>
        <translation>焦点距離</translation>
    </message>
    <message>
        <source>Aperture</source>
        <translation>絞り値</translation>
    </message>
    <message>
        <source>Shutter speed</source>
        <translation>シャッタースピード</translation>
    </message>
    <message>
        <source>ISO</source>
        <translation>ISO</translation>
    </message>
    <message>
        <source>Date taken</source>
        <translation>撮影日時</translation>
    </message>
    <message>
        <source>Paired by file name: %1</source>
        <translation>ファイル名でペアリング：%1</translation>
    </message>
    <message>
        <source>Paired by ContentIdentifier: %1</source>
        <translation>ContentIdentifier でペアリング：%1</translation>
    </message>
    <message>
        <source>Live Photo</source>
        <translation>Live Photo</translation>
    </message>
    <message>
        <source>Delete file</source>
        <translation>ファイルを削除</translation>
    </message>
    <message>
        <source>Move %1 to the trash? It can be restored from the trash.</source>
        <translation>%1 をゴミ箱に移動しますか？ゴミ箱から元に戻せます。</translation>
    </message>
    <message>
        <source>The paired live-photo video %1 will also be moved to the trash.</source>
        <translation>ペアになっている Live Photo のビデオ %1 もゴミ箱に移動します。</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>削除</translation>
    </message>
    <message>
        <source>Could not move the file to the trash</source>
        <translation>ファイルをゴミ箱に移動できませんでした</translation>
    </message>
    <message>
        <source>Rename file</source>
        <translation>ファイル名を変更</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>名前を変更</translation>
    </message>
    <message>
        <source>Change extension?</source>
        <translation>拡張子を変更しますか？</translation>
    </message>
    <message>
        <source>Changing the file extension may make the file unusable. Continue?</source>
        <translation>拡張子を変更すると、ファイルが使えなくなる場合があります。続行しますか？</translation>
    </message>
    <message>
        <source>No file is open</source>
        <translation>ファイルが開かれていません</translation>
    </message>
    <message>
        <source>Save video as</source>
        <translation>ビデオを別名で保存</translation>
    </message>
    <message>
        <source>Video saved</source>
        <translation>ビデオを保存しました</translation>
    </message>
    <message>
        <source>Cannot save video; choose a different path</source>
        <translation>ビデオを保存できません。別の場所を選んでください</translation>
    </message>
    <message>
        <source>Image saved</source>
        <translation>画像を保存しました</translation>
    </message>
    <message>
        <source>Save original file as</source>
        <translation>元のファイルを別名で保存</translation>
    </message>
    <message>
        <source>Keep the original file extension</source>
        <translation>元の拡張子のままにしてください</translation>
    </message>
    <message>
        <source>Unable to open the containing folder</source>
        <translation>このファイルがあるフォルダを開けません</translation>
    </message>
    <message>
        <source>Unable to open the image in Preview</source>
        <translation>「プレビュー」で画像を開けません</translation>
    </message>
    <message>
        <source>Image copied</source>
        <translation>画像をコピーしました</translation>
    </message>
    <message>
        <source>Export current frame…</source>
        <translation>現在のフレームを書き出す…</translation>
    </message>
    <message>
        <source>Export original video…</source>
        <translation>元のビデオを書き出す…</translation>
    </message>
    <message>
        <source>Image information</source>
        <translation>画像情報</translation>
    </message>
    <message>
        <source>Copy selection</source>
        <translation>選択部分をコピー</translation>
    </message>
    <message>
        <source>Copy value</source>
        <translation>値をコピー</translation>
    </message>
    <message>
        <source>Welcome to Orvex</source>
        <translation>Orvex へようこそ</translation>
    </message>
    <message>
        <source>Orvex Settings</source>
        <translation>Orvex の設定</translation>
    </message>
    <message>
        <source>General / AI</source>
        <translation>一般 / AI</translation>
    </message>
    <message>
        <source>File associations</source>
        <translation>ファイルの関連付け</translation>
    </message>
    <message>
        <source>Set up later</source>
        <translation>後で設定</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>完了</translation>
    </message>
    <message>
        <source> or </source>
        <translation> または </translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>ダーク</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>ライト</translation>
    </message>
    <message>
        <source>Follow system</source>
        <translation>システムに合わせる</translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation>外観</translation>
    </message>
    <message>
        <source>About</source>
        <translation>情報</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>バージョン %1</translation>
    </message>
    <message>
        <source>An independent image and video viewer.
Made for everyday browsing.</source>
        <translation>独立した画像・動画ビューアです。
毎日の閲覧のために。</translation>
    </message>
    <message>
        <source>Image browsing · Video playback · Image editing · Text extraction
Local viewing and text extraction work offline.</source>
        <translation>画像の閲覧 · 動画の再生 · 画像の編集 · テキスト抽出
ローカル表示とテキスト抽出はオフラインで動作します。</translation>
    </message>
    <message>
        <source>Test failed: %1</source>
        <translation>テスト失敗: %1</translation>
    </message>
    <message>
        <source>Viewer</source>
        <translation>ビューア</translation>
    </message>
    <message>
        <source>Open files in new windows</source>
        <translation>ファイルを新しいウインドウで開く</translation>
    </message>
    <message>
        <source>Keep existing viewers open when opening another file or folder.</source>
        <translation>別のファイルやフォルダを開くときも既存のビューアを開いたままにします。</translation>
    </message>
    <message>
        <source>Customize the accent for selected tools, thumbnails and primary buttons. Changes apply immediately.</source>
        <translation>選択中のツール、サムネイル、主要ボタンのアクセントカラーをカスタマイズします。変更はすぐに反映されます。</translation>
    </message>
    <message>
        <source>Custom color…</source>
        <translation>カスタムカラー…</translation>
    </message>
    <message>
        <source>Primary button preview</source>
        <translation>主要ボタンのプレビュー</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>統計</translation>
    </message>
    <message>
        <source>Send startup statistics (system and version)</source>
        <translation>起動統計を送信（システムとバージョン）</translation>
    </message>
    <message>
        <source>Reports system version, architecture and app version once per launch. You can turn it off at any time.</source>
        <translation>起動ごとに一度、システムのバージョン、アーキテクチャ、アプリのバージョンを送信します。いつでもオフにできます。</translation>
    </message>
    <message>
        <source>No update notes yet.</source>
        <translation>更新情報はまだありません。</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>アップデート</translation>
    </message>
    <message>
        <source>Updating…</source>
        <translation>アップデート中…</translation>
    </message>
    <message>
        <source>Verifying update…</source>
        <translation>アップデートを検証中…</translation>
    </message>
    <message>
        <source>Restart to update</source>
        <translation>再起動してアップデート</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>再起動</translation>
    </message>
    <message>
        <source>Preparing update…</source>
        <translation>アップデートを準備中…</translation>
    </message>
    <message>
        <source>Preparing…</source>
        <translation>準備中…</translation>
    </message>
    <message>
        <source>Update failed</source>
        <translation>アップデートに失敗しました</translation>
    </message>
    <message>
        <source>Hide update button</source>
        <translation>アップデートボタンを隠す</translation>
    </message>
    <message>
        <source>Hide update button. Enable it again in Settings &gt; About.</source>
        <translation>アップデートボタンを隠します。「設定 &gt; 情報」で再び表示できます。</translation>
    </message>
    <message>
        <source>Downloaded. Restart to update.</source>
        <translation>ダウンロード済み。再起動してアップデートします。</translation>
    </message>
    <message>
        <source>Wait for active tasks to finish, then retry update.</source>
        <translation>実行中の処理が終わってから、もう一度アップデートしてください。</translation>
    </message>
    <message>
        <source>Reopen file after update</source>
        <translation>アップデート後にファイルを開き直す</translation>
    </message>
    <message>
        <source>AI reply refused: it names the same field twice in one JSON object.</source>
        <translation>AI の応答を拒否しました：1 つの JSON オブジェクトに同じフィールドが 2 回あります。</translation>
    </message>
    <message>
        <source>[Shortened for display: the first %1 of %2 characters are shown. “Copy all” copies the whole text.]</source>
        <translation>[表示用に短縮：%2 文字のうち最初の %1 文字を表示しています。「すべてコピー」で全文をコピーします。]</translation>
    </message>
    <message>
        <source>Unable to open the image in the default application</source>
        <translation>既定のアプリケーションで画像を開けません</translation>
    </message>
    <message>
        <source>This file is open, but you do not have permission to list its folder.</source>
        <translation>このファイルは開いていますが、フォルダーの内容を一覧表示する権限がありません。</translation>
    </message>
    <message>
        <source>This JPEG uses 12-bit precision, which is not supported.</source>
        <translation>この JPEG は 12 ビット精度を使用しており、サポートされていません。</translation>
    </message>
    <message>
        <source>The image is still loading; nothing was copied</source>
        <translation>画像はまだ読み込み中です。何もコピーされていません</translation>
    </message>
    <message>
        <source>Translated images are saved as PNG: choose a name ending in .png</source>
        <translation>翻訳した画像は PNG 形式で保存されます。.png で終わる名前を選んでください</translation>
    </message>
    <message numerus="yes">
        <source>%1 bytes</source>
        <translation>
            <numerusform>%1 バイト</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 byte</source>
        <translation>
            <numerusform>%1 バイト</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Translating %n text region…</source>
        <translation>
            <numerusform>%n 個のテキスト領域を翻訳しています…</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Translating %n text regions…</source>
        <translation>
            <numerusform>%n 個のテキスト領域を翻訳しています…</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n character</source>
        <translation>
            <numerusform>%n 文字</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n characters</source>
        <translation>
            <numerusform>%n 文字</numerusform>
        </translation>
    </message>
    <message>
        <source>Original (%1)</source>
        <translation>オリジナル (%1)</translation>
    </message>
    <message>
        <source>Media (%1)</source>
        <translation>メディア (%1)</translation>
    </message>
    <message>
        <source>More actions</source>
        <translation>その他の操作</translation>
    </message>
    <message numerus="yes">
        <source>%n region kept unchanged: text layout or background repair unavailable.</source>
        <translation>
            <numerusform>%n 個の領域は変更されていません: テキストの配置または背景の修復ができませんでした。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n regions kept unchanged: text layout or background repair unavailable.</source>
        <translation>
            <numerusform>%n 個の領域は変更されていません: テキストの配置または背景の修復ができませんでした。</numerusform>
        </translation>
    </message>
    <message>
        <source>The paired live-photo video %1 will be renamed with it.</source>
        <translation>ペアになっている Live Photo のビデオ %1 も一緒に名前が変わります。</translation>
    </message>
    <message>
        <source>Save image as</source>
        <translation>画像を別名で保存</translation>
    </message>
    <message>
        <source>The original file was saved, without the rotation</source>
        <translation>元のファイルを保存しました（回転は含まれません）</translation>
    </message>
    <message>
        <source>Save failed</source>
        <translation>保存に失敗しました</translation>
    </message>
    <message>
        <source>The full-size image could not be loaded; nothing was copied</source>
        <translation>元のサイズの画像を読み込めませんでした。何もコピーされていません</translation>
    </message>
    <message>
        <source>You do not have permission to list this folder.</source>
        <translation>このフォルダーの内容を一覧表示する権限がありません。</translation>
    </message>
    <message>
        <source>Nothing was found at %1</source>
        <translation>%1 が見つかりません</translation>
    </message>
    <message>
        <source>Could not move the file to the trash: %1</source>
        <translation>ファイルをゴミ箱に移動できませんでした: %1</translation>
    </message>
    <message>
        <source>Nothing was moved to the trash: the paired live-photo video could not be moved (%1)</source>
        <translation>何もゴミ箱に移動されませんでした: ペアになっている Live Photo のビデオを移動できませんでした（%1）</translation>
    </message>
    <message>
        <source>The photo is in the trash, but its paired live-photo video stayed in the folder (%1)</source>
        <translation>写真はゴミ箱に移動しましたが、ペアになっている Live Photo のビデオはフォルダに残っています（%1）</translation>
    </message>
    <message>
        <source>The folder was moved or removed</source>
        <translation>フォルダーが移動または削除されました</translation>
    </message>
    <message>
        <source>bad request</source>
        <translation>不正なリクエスト</translation>
    </message>
    <message>
        <source>not authorized</source>
        <translation>認証されていません</translation>
    </message>
    <message>
        <source>access denied</source>
        <translation>アクセス拒否</translation>
    </message>
    <message>
        <source>not found</source>
        <translation>見つかりません</translation>
    </message>
    <message>
        <source>request timed out</source>
        <translation>リクエストがタイムアウトしました</translation>
    </message>
    <message>
        <source>request too large</source>
        <translation>リクエストが大きすぎます</translation>
    </message>
    <message>
        <source>too many requests</source>
        <translation>リクエストが多すぎます</translation>
    </message>
    <message>
        <source>internal server error</source>
        <translation>サーバー内部エラー</translation>
    </message>
    <message>
        <source>bad gateway</source>
        <translation>不正なゲートウェイ</translation>
    </message>
    <message>
        <source>service unavailable</source>
        <translation>サービス利用不可</translation>
    </message>
    <message>
        <source>gateway timed out</source>
        <translation>ゲートウェイのタイムアウト</translation>
    </message>
    <message>
        <source>HTTP %1 (%2)</source>
        <comment>%1 is the status number, %2 its name</comment>
        <translation>HTTP %1（%2）</translation>
    </message>
    <message>
        <source>Reading the system keyring…</source>
        <translation>システムのキーリングを読み込み中…</translation>
    </message>
    <message>
        <source>Installs when every Orvex window is closed</source>
        <translation>すべての Orvex ウインドウを閉じるとインストールされます</translation>
    </message>
</context>
<context>
    <name>MediaExportController</name>
    <message>
        <source>Export current frame</source>
        <translation>現在のフレームを書き出す</translation>
    </message>
    <message>
        <source>Export original video</source>
        <translation>元の動画を書き出す</translation>
    </message>
    <message>
        <source>Keep the original video extension</source>
        <translation>動画の元の拡張子のままにしてください</translation>
    </message>
    <message>
        <source>Exported: </source>
        <translation>書き出しました：</translation>
    </message>
    <message>
        <source>Export failed: </source>
        <translation>書き出しに失敗しました：</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>書き出し</translation>
    </message>
    <message>
        <source>Exporting…</source>
        <translation>書き出し中…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Video (%1)</source>
        <translation>動画 (%1)</translation>
    </message>
</context>
<context>
    <name>MessageDialog</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>MotionVideoExtraction</name>
    <message>
        <source>Live Photo pairing has changed</source>
        <translation>Live Photos のペアリングが変更されました</translation>
    </message>
</context>
<context>
    <name>OcrCommandLine</name>
    <message>
        <source>PNG ancillary chunk runs past the end of the file</source>
        <translation>PNG の補助チャンクがファイルの終わりを越えています</translation>
    </message>
    <message>
        <source>PNG ancillary chunk is too large</source>
        <translation>PNG の補助チャンクが大きすぎます</translation>
    </message>
    <message>
        <source>PNG has too many chunks</source>
        <translation>PNG のチャンクが多すぎます</translation>
    </message>
    <message>
        <source>image not found: %1</source>
        <translation>画像が見つかりません: %1</translation>
    </message>
    <message>
        <source>failed to load image: %1 (%2)</source>
        <translation>画像を読み込めませんでした: %1 (%2)</translation>
    </message>
    <message>
        <source>failed to load image: %1</source>
        <translation>画像を読み込めませんでした: %1</translation>
    </message>
    <message>
        <source>unknown engine: %1</source>
        <translation>不明な認識エンジン: %1</translation>
    </message>
    <message>
        <source>failed to write output: %1 (it is the input image)</source>
        <translation>出力を書き込めませんでした: %1 (入力画像そのものです)</translation>
    </message>
    <message>
        <source>failed to write output: %1</source>
        <translation>出力を書き込めませんでした: %1</translation>
    </message>
</context>
<context>
    <name>OcrErrorText</name>
    <message>
        <source>Could not load ONNX Runtime: %1</source>
        <translation>ONNX Runtime を読み込めませんでした: %1</translation>
    </message>
    <message>
        <source>the library file was not found</source>
        <translation>ライブラリファイルが見つかりません</translation>
    </message>
    <message>
        <source>%1 does not provide the required API version %2</source>
        <translation>%1 は必要な API バージョン %2 を提供していません</translation>
    </message>
    <message>
        <source>Could not start ONNX Runtime: %1</source>
        <translation>ONNX Runtime を起動できませんでした: %1</translation>
    </message>
    <message>
        <source>Text recognition failed: %1</source>
        <translation>文字認識に失敗しました: %1</translation>
    </message>
    <message>
        <source>Character list not found: %1</source>
        <translation>文字リストが見つかりません: %1</translation>
    </message>
    <message>
        <source>The character list charset.txt is empty</source>
        <translation>文字リスト charset.txt が空です</translation>
    </message>
    <message>
        <source>Recognition model not found: %1</source>
        <translation>認識モデルが見つかりません: %1</translation>
    </message>
    <message>
        <source>The recognition model has no input or output</source>
        <translation>認識モデルに入力または出力がありません</translation>
    </message>
    <message>
        <source>There is no image to recognise</source>
        <translation>認識する画像がありません</translation>
    </message>
    <message>
        <source>The recognition model is not loaded</source>
        <translation>認識モデルが読み込まれていません</translation>
    </message>
    <message>
        <source>The recognition model&apos;s input shape is not supported</source>
        <translation>認識モデルの入力形状はサポートされていません</translation>
    </message>
    <message>
        <source>The recognition model returned no result</source>
        <translation>認識モデルが結果を返しませんでした</translation>
    </message>
    <message>
        <source>The recognition model&apos;s output shape is not supported</source>
        <translation>認識モデルの出力形状はサポートされていません</translation>
    </message>
    <message>
        <source>The recognition model returned an empty result</source>
        <translation>認識モデルが空の結果を返しました</translation>
    </message>
    <message>
        <source>The recognition model does not match its character list</source>
        <translation>認識モデルが文字リストと一致しません</translation>
    </message>
    <message>
        <source>The character list does not match the recognition model: %1 / %2</source>
        <translation>文字リストが認識モデルと一致しません: %1 / %2</translation>
    </message>
    <message>
        <source>The recognition model file is damaged: %1</source>
        <translation>認識モデルのファイルが破損しています: %1</translation>
    </message>
</context>
<context>
    <name>OverwriteReason</name>
    <message>
        <source>This file is no longer there.</source>
        <translation>このファイルはもう存在しません。</translation>
    </message>
    <message numerus="yes">
        <source>This file holds %n pages; the edited picture keeps only the first.</source>
        <translation>
            <numerusform>このファイルには %n ページあります。編集した画像には最初のページだけが残ります。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>This file holds an animation of %n frame; the edited picture is a still picture.</source>
        <translation>
            <numerusform>このファイルには %n フレームのアニメーションがあります。編集した画像は静止画です。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>This file holds an animation of %n frames; the edited picture is a still picture.</source>
        <translation>
            <numerusform>このファイルには %n フレームのアニメーションがあります。編集した画像は静止画です。</numerusform>
        </translation>
    </message>
    <message>
        <source>This file stores CMYK ink values; the edited picture stores its colours as RGB.</source>
        <translation>このファイルは CMYK のインキ値で保存されています。編集した画像は色を RGB で保存します。</translation>
    </message>
    <message>
        <source>This file&apos;s picture data is damaged: part of it could not be read and shows grey, and a save over it would lose it.</source>
        <translation>このファイルの画像データは破損しています。一部を読み込めずグレーで表示されており、上書きするとその部分が失われます。</translation>
    </message>
    <message>
        <source>This file&apos;s format can be read but not written.</source>
        <translation>このファイルの形式は読み込めますが、書き込めません。</translation>
    </message>
    <message>
        <source>This file is read-only.</source>
        <translation>このファイルは読み取り専用です。</translation>
    </message>
    <message>
        <source>The folder holding this file is read-only.</source>
        <translation>このファイルのあるフォルダーは読み取り専用です。</translation>
    </message>
</context>
<context>
    <name>QFileDialog</name>
    <message>
        <source>Files of type:</source>
        <translation>ファイルの種類:</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>保存(&amp;S)</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>名前を付けて保存</translation>
    </message>
    <message>
        <source>%1 File</source>
        <translation>%1 ファイル</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>すべてのファイル(*)</translation>
    </message>
</context>
<context>
    <name>QPlatformTheme</name>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
</context>
<context>
    <name>SecretStore</name>
    <message>
        <source>The key could not be saved in the system keyring. It is kept only until Orvex quits.</source>
        <translation>キーをシステムのキーリングに保存できませんでした。Orvex を終了するまでのみ保持されます。</translation>
    </message>
    <message>
        <source>The key could not be read: the system keyring cannot be reached.</source>
        <translation>キーを読み込めませんでした: システムのキーリングに接続できません。</translation>
    </message>
    <message>
        <source>The key could not be read: the system keyring stayed locked.</source>
        <translation>キーを読み込めませんでした: システムのキーリングがロックされたままです。</translation>
    </message>
    <message>
        <source>The key could not be read: the system keyring refused access.</source>
        <translation>キーを読み込めませんでした: システムのキーリングがアクセスを拒否しました。</translation>
    </message>
    <message>
        <source>The key could not be read from the system keyring.</source>
        <translation>システムのキーリングからキーを読み込めませんでした。</translation>
    </message>
    <message>
        <source>The key could not be saved: the system keyring cannot be reached. It is kept only until Orvex quits.</source>
        <translation>キーを保存できませんでした: システムのキーリングに接続できません。Orvex を終了するまでのみ保持されます。</translation>
    </message>
    <message>
        <source>The key could not be saved: the system keyring stayed locked. It is kept only until Orvex quits.</source>
        <translation>キーを保存できませんでした: システムのキーリングがロックされたままです。Orvex を終了するまでのみ保持されます。</translation>
    </message>
    <message>
        <source>The key could not be saved: the system keyring refused access. It is kept only until Orvex quits.</source>
        <translation>キーを保存できませんでした: システムのキーリングがアクセスを拒否しました。Orvex を終了するまでのみ保持されます。</translation>
    </message>
</context>
<context>
    <name>SettingsStore</name>
    <message>
        <source>its disk is read-only</source>
        <translation>ディスクが読み取り専用です</translation>
    </message>
    <message>
        <source>its disk is full</source>
        <translation>ディスクがいっぱいです</translation>
    </message>
    <message>
        <source>Settings cannot be saved</source>
        <translation>設定を保存できません</translation>
    </message>
    <message>
        <source>a folder is in its place</source>
        <translation>その場所にフォルダーがあります</translation>
    </message>
    <message>
        <source>%1 is not a folder</source>
        <translation>%1 はフォルダーではありません</translation>
    </message>
    <message>
        <source>the file could not be written</source>
        <translation>ファイルに書き込めませんでした</translation>
    </message>
    <message>
        <source>Orvex cannot save its settings in %1: %2. Changes made now are lost when Orvex quits.</source>
        <translation>Orvex は設定を %1 に保存できません：%2。今行った変更は Orvex の終了時に失われます。</translation>
    </message>
    <message>
        <source>it or its folder is locked against changes</source>
        <translation>ファイルまたはそのフォルダが変更できないようにロックされています</translation>
    </message>
    <message>
        <source>there is no permission to change it or its folder</source>
        <translation>ファイルまたはそのフォルダを変更する権限がありません</translation>
    </message>
</context>
<context>
    <name>UpdateNotesDialog</name>
    <message>
        <source>Update history</source>
        <translation>更新履歴</translation>
    </message>
    <message>
        <source>No update notes yet.</source>
        <translation>更新情報はまだありません。</translation>
    </message>
    <message>
        <source>Open release page</source>
        <translation>リリースページを開く</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
</context>
<context>
    <name>UpdatePanel</name>
    <message>
        <source>Download manually</source>
        <translation>手動でダウンロード</translation>
    </message>
    <message>
        <source>Direct</source>
        <translation>直接</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>予備</translation>
    </message>
    <message>
        <source>Connection interrupted. Retry to resume the download.</source>
        <translation>接続が切れました。再試行するとダウンロードを再開します。</translation>
    </message>
    <message>
        <source>Not enough disk space. Free some space and retry.</source>
        <translation>ディスクの空き容量が足りません。空き容量を増やしてから再試行してください。</translation>
    </message>
    <message>
        <source>Update verification failed. Retry or download a fresh installer.</source>
        <translation>アップデートの検証に失敗しました。再試行するか、新しいインストーラをダウンロードしてください。</translation>
    </message>
    <message>
        <source>Preparing the installer timed out. Your current version is unchanged. Please retry.</source>
        <translation>インストーラの準備がタイムアウトしました。現在のバージョンは変わっていません。再試行してください。</translation>
    </message>
    <message>
        <source>The update was rolled back. Your previous version is safe. You can retry or download manually.</source>
        <translation>アップデートは元に戻されました。以前のバージョンは無事です。再試行するか手動でダウンロードできます。</translation>
    </message>
    <message>
        <source>Could not write the update. Check disk space and application folder permissions, or download manually.</source>
        <translation>アップデートを書き込めませんでした。ディスクの空き容量とアプリケーションフォルダの権限を確認するか、手動でダウンロードしてください。</translation>
    </message>
    <message>
        <source>Could not update Orvex. Please try again or download it manually.</source>
        <translation>Orvex をアップデートできませんでした。もう一度試すか、手動でダウンロードしてください。</translation>
    </message>
    <message>
        <source>The update could not finish. Your previous version backup is retained. Download the latest installer to repair the application.</source>
        <translation>アップデートを完了できませんでした。以前のバージョンのバックアップは保持されています。最新のインストーラをダウンロードしてアプリケーションを修復してください。</translation>
    </message>
    <message>
        <source>This update requires a newer system version.</source>
        <translation>このアップデートには新しいバージョンのシステムが必要です。</translation>
    </message>
    <message>
        <source>Automatic updates are unavailable in this build.</source>
        <translation>このビルドでは自動アップデートを利用できません。</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>アップデートを確認</translation>
    </message>
    <message>
        <source>This copy was not installed by the Orvex installer, so it can only be updated manually.</source>
        <translation>このコピーは Orvex インストーラでインストールされていないため、手動でのみアップデートできます。</translation>
    </message>
    <message>
        <source>Checking for updates…</source>
        <translation>アップデートを確認中…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Orvex %1 is up to date.</source>
        <translation>Orvex %1 は最新です。</translation>
    </message>
    <message>
        <source>%1 available  ·  current %2</source>
        <translation>%1 を利用できます  ·  現在 %2</translation>
    </message>
    <message>
        <source>Download update</source>
        <translation>アップデートをダウンロード</translation>
    </message>
    <message>
        <source>Open download page</source>
        <translation>ダウンロードページを開く</translation>
    </message>
    <message>
        <source>Verifying update…</source>
        <translation>アップデートを検証中…</translation>
    </message>
    <message>
        <source>%1 downloaded. Quit to install without reopening, or restart to update now.</source>
        <translation>%1 をダウンロードしました。終了すると再度開かずにインストールされます。今すぐ再起動してアップデートすることもできます。</translation>
    </message>
    <message>
        <source>Restart to update</source>
        <translation>再起動してアップデート</translation>
    </message>
    <message>
        <source>Preparing update. You can continue using this window…</source>
        <translation>アップデートを準備中です。このウインドウはそのまま使えます…</translation>
    </message>
    <message>
        <source>Installing update…</source>
        <translation>アップデートをインストール中…</translation>
    </message>
    <message>
        <source>Updated to Orvex %1.</source>
        <translation>Orvex %1 にアップデートしました。</translation>
    </message>
    <message>
        <source>Update cancelled. The downloaded portion is kept for your next attempt.</source>
        <translation>アップデートをキャンセルしました。ダウンロード済みの部分は次回のために保持されます。</translation>
    </message>
    <message>
        <source>Resume update</source>
        <translation>アップデートを再開</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>再試行</translation>
    </message>
    <message>
        <source>Update history</source>
        <translation>アップデート履歴</translation>
    </message>
    <message>
        <source>Download source</source>
        <translation>ダウンロード元</translation>
    </message>
    <message>
        <source>Applies to the next check or download. Downloaded packages are reused.</source>
        <translation>次回の確認またはダウンロードから適用されます。ダウンロード済みのパッケージは再利用されます。</translation>
    </message>
    <message>
        <source>Automatically check for and download updates</source>
        <translation>アップデートを自動で確認してダウンロード</translation>
    </message>
    <message>
        <source>Show Update in the title bar when a new version is available</source>
        <translation>新しいバージョンがあるときタイトルバーに「アップデート」を表示</translation>
    </message>
    <message>
        <source>Downloading update… %1</source>
        <translation>アップデートをダウンロード中… %1</translation>
    </message>
    <message>
        <source>Another open copy of Orvex is already working on this update. Install it from there, or quit that copy and retry here.</source>
        <translation>開いている別の Orvex がこのアップデートを処理中です。そちらでインストールするか、その Orvex を終了してからここで再試行してください。</translation>
    </message>
    <message>
        <source>Another copy of Orvex is still open. Quit it, then choose Retry to install the update.</source>
        <translation>別の Orvex がまだ開いています。それを終了してから「再試行」を選んでアップデートをインストールしてください。</translation>
    </message>
    <message>
        <source>The download server sent the update in a form that cannot be checked. Retry later or download it manually.</source>
        <translation>ダウンロードサーバーが検証できない形式でアップデートを送信しました。後で再試行するか、手動でダウンロードしてください。</translation>
    </message>
    <message>
        <source>This update cannot be installed: its build number is not higher than that of the installed copy. Wait for a corrected release or download it manually.</source>
        <translation>このアップデートはインストールできません。ビルド番号がインストール済みのコピーより大きくありません。修正版を待つか、手動でダウンロードしてください。</translation>
    </message>
    <message>
        <source>This copy cannot update itself: its application folder can be written by other users. Remove their write access to that folder, or update Orvex manually.</source>
        <translation>このコピーは自動で更新できません。アプリケーションフォルダーにほかのユーザーが書き込めます。そのフォルダーからほかのユーザーの書き込み権限を外すか、Orvex を手動で更新してください。</translation>
    </message>
    <message>
        <source>The update server redirected to an insecure (http) address, so nothing was downloaded. Try again later or download the update manually.</source>
        <translation>アップデートサーバーが安全でない (http) アドレスへリダイレクトしたため、何もダウンロードされませんでした。後でもう一度試すか、アップデートを手動でダウンロードしてください。</translation>
    </message>
    <message>
        <source>The server answered with error %1. Retry later or download the update manually.</source>
        <translation>サーバーがエラー %1 を返しました。後で再試行するか、アップデートを手動でダウンロードしてください。</translation>
    </message>
    <message>
        <source>The server cannot be reached. Check the internet connection, then retry.</source>
        <translation>サーバーに接続できません。インターネット接続を確認してから再試行してください。</translation>
    </message>
    <message>
        <source>The release information from the update server is unreadable. Retry later or download the update manually.</source>
        <translation>アップデートサーバーのリリース情報を読み取れません。後で再試行するか、アップデートを手動でダウンロードしてください。</translation>
    </message>
    <message>
        <source>Orvex %1 is held back because its install was rolled back. Choose Check for updates to install it anyway.</source>
        <translation>Orvex %1 はインストールが元に戻されたため保留中です。それでもインストールするには「アップデートを確認」を選んでください。</translation>
    </message>
    <message>
        <source>The update server did not answer in time. Retry later or download the update manually.</source>
        <translation>アップデートサーバーが時間内に応答しませんでした。後で再試行するか、アップデートを手動でダウンロードしてください。</translation>
    </message>
    <message>
        <source>The update server&apos;s certificate is not trusted by this system, so nothing was downloaded. Retry later or download the update manually.</source>
        <translation>アップデートサーバーの証明書がこのシステムで信頼されていないため、何もダウンロードされませんでした。後で再試行するか、アップデートを手動でダウンロードしてください。</translation>
    </message>
    <message>
        <source>The update server&apos;s answer is not release information (a network sign-in page, perhaps). Sign in to the network if needed, then retry.</source>
        <translation>アップデートサーバーの応答はリリース情報ではありません（ネットワークのサインインページかもしれません）。必要ならネットワークにサインインしてから再試行してください。</translation>
    </message>
    <message>
        <source>Another Orvex window is already installing %1. It installs when every Orvex window is closed.</source>
        <translation>別の Orvex ウインドウが %1 をインストールしています。すべての Orvex ウインドウを閉じるとインストールされます。</translation>
    </message>
</context>
<context>
    <name>VideoPlayerWidget</name>
    <message>
        <source>Playback speed</source>
        <translation>再生速度</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>音量</translation>
    </message>
    <message>
        <source>Previous · Left</source>
        <translation>前へ · 左矢印</translation>
    </message>
    <message>
        <source>Next · Right</source>
        <translation>次へ · 右矢印</translation>
    </message>
    <message>
        <source>Seek · Shift + Left / Right: 5 seconds</source>
        <translation>シーク · Shift + 左 / 右矢印：5 秒</translation>
    </message>
    <message>
        <source>Cannot play this video. The file may be damaged or its codec is unsupported.</source>
        <translation>このビデオを再生できません。ファイルが破損しているか、コーデックがサポートされていません。</translation>
    </message>
    <message>
        <source>Pause · Space</source>
        <translation>一時停止 · スペース</translation>
    </message>
    <message>
        <source>Play / replay · Space</source>
        <translation>再生 / もう一度再生 · スペース</translation>
    </message>
    <message>
        <source>Mute / unmute · M</source>
        <translation>ミュート / ミュート解除 · M</translation>
    </message>
    <message>
        <source>Exit fullscreen · Esc</source>
        <translation>全画面表示を終了 · Esc</translation>
    </message>
    <message>
        <source>Fullscreen · F11 / double-click</source>
        <translation>全画面表示 · F11 / ダブルクリック</translation>
    </message>
    <message>
        <source>The file is empty</source>
        <translation>ファイルが空です</translation>
    </message>
    <message>
        <source>This file has no picture (audio only)</source>
        <translation>このファイルには映像がありません（音声のみ）</translation>
    </message>
</context>
<context>
    <name>ViewerWelcomePage</name>
    <message>
        <source>Drop images, videos or a folder here to start browsing</source>
        <translation>画像、動画、またはフォルダをここにドロップして閲覧を始めましょう</translation>
    </message>
    <message>
        <source>Open file or folder</source>
        <translation>ファイルまたはフォルダを開く</translation>
    </message>
</context>
</TS>
