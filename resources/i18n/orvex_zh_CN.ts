<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>AssociationActions</name>
    <message>
        <source>PNG image</source>
        <translation>PNG 图像</translation>
    </message>
    <message>
        <source>JPEG image</source>
        <translation>JPEG 图像</translation>
    </message>
    <message>
        <source>Bitmap image</source>
        <translation>位图图像</translation>
    </message>
    <message>
        <source>GIF image</source>
        <translation>GIF 图像</translation>
    </message>
    <message>
        <source>WebP image</source>
        <translation>WebP 图像</translation>
    </message>
    <message>
        <source>TIFF image</source>
        <translation>TIFF 图像</translation>
    </message>
    <message>
        <source>SVG vector image</source>
        <translation>SVG 矢量图像</translation>
    </message>
    <message>
        <source>iPhone Live Photo</source>
        <translation>iPhone 实况照片</translation>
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
        <translation>AVIF 图像</translation>
    </message>
    <message>
        <source>MP4 video</source>
        <translation>MP4 视频</translation>
    </message>
    <message>
        <source>M4V video</source>
        <translation>M4V 视频</translation>
    </message>
    <message>
        <source>MOV video</source>
        <translation>MOV 视频</translation>
    </message>
    <message>
        <source>MKV video</source>
        <translation>MKV 视频</translation>
    </message>
    <message>
        <source>WebM video</source>
        <translation>WebM 视频</translation>
    </message>
    <message>
        <source>AVI video</source>
        <translation>AVI 视频</translation>
    </message>
    <message>
        <source>WMV video</source>
        <translation>WMV 视频</translation>
    </message>
    <message>
        <source>Not applied</source>
        <translation>未生效</translation>
    </message>
    <message>
        <source>Use system settings</source>
        <translation>请使用系统设置</translation>
    </message>
    <message>
        <source>Setting failed</source>
        <translation>设置失败</translation>
    </message>
    <message>
        <source>Run the packaged Orvex.app from Applications to configure file associations.</source>
        <translation>请从“应用程序”中运行打包的 Orvex.app 来设置文件关联。</translation>
    </message>
    <message>
        <source>macOS did not apply the change; this format is still opened by %1. You can change it in Finder → Get Info → Open with → Change All.</source>
        <translation>macOS 未应用此更改；此格式仍由 %1 打开。你可以在“访达”→“显示简介”→“打开方式”→“全部更改”中修改。</translation>
    </message>
    <message>
        <source>macOS did not apply the change. You can change it in Finder → Get Info → Open with → Change All.</source>
        <translation>macOS 未应用此更改。你可以在“访达”→“显示简介”→“打开方式”→“全部更改”中修改。</translation>
    </message>
    <message>
        <source>Start Orvex from its program folder (Orvex.app) to configure file associations.</source>
        <translation>请从 Orvex 的程序文件夹（Orvex.app）启动 Orvex，再设置文件关联。</translation>
    </message>
    <message>
        <source>The desktop did not apply the change; this format is still opened by %1. You can change it in your desktop&apos;s default applications settings or in the file manager&apos;s “Open With” dialog.</source>
        <translation>桌面环境未应用此更改；此格式仍由 %1 打开。你可以在桌面的默认应用程序设置或文件管理器的“打开方式”对话框中更改。</translation>
    </message>
    <message>
        <source>The desktop did not apply the change. You can change it in your desktop&apos;s default applications settings or in the file manager&apos;s “Open With” dialog.</source>
        <translation>桌面环境未应用此更改。你可以在桌面的默认应用程序设置或文件管理器的“打开方式”对话框中更改。</translation>
    </message>
    <message>
        <source>it is not a regular file but a named pipe, a socket or a device</source>
        <translation>它不是普通文件，而是命名管道、套接字或设备</translation>
    </message>
    <message>
        <source>it is too large to be a settings file</source>
        <translation>它太大了，不可能是设置文件</translation>
    </message>
    <message>
        <source>another program keeps it locked</source>
        <translation>另一个程序锁定了它</translation>
    </message>
    <message>
        <source>another program kept changing it</source>
        <translation>另一个程序一直在修改它</translation>
    </message>
    <message>
        <source>it is a folder, not a file</source>
        <translation>它是文件夹，不是文件</translation>
    </message>
    <message>
        <source>a file stands where its folder belongs</source>
        <translation>它的文件夹所在的位置是一个文件</translation>
    </message>
    <message>
        <source>it or its folder is locked against changes (immutable)</source>
        <translation>它或它所在的文件夹已被锁定，不可更改（immutable）</translation>
    </message>
    <message>
        <source>you have no permission to change it or its folder</source>
        <translation>你没有更改它或它所在文件夹的权限</translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation>磁盘已满</translation>
    </message>
    <message>
        <source>the disk is mounted read-only</source>
        <translation>磁盘以只读方式挂载</translation>
    </message>
    <message>
        <source>The default applications could not be saved to %1: %2.</source>
        <translation>无法将默认应用程序保存到 %1：%2。</translation>
    </message>
</context>
<context>
    <name>ColorPickerDialog</name>
    <message>
        <source>Accent color</source>
        <translation>强调色</translation>
    </message>
    <message>
        <source>Quick colors</source>
        <translation>快捷颜色</translation>
    </message>
    <message>
        <source>Changes apply immediately</source>
        <translation>更改立即生效</translation>
    </message>
    <message>
        <source>Original</source>
        <translation>原始颜色</translation>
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
        <translation>文件已不存在</translation>
    </message>
    <message>
        <source>the trash folder cannot be written</source>
        <translation>无法写入废纸篓文件夹</translation>
    </message>
    <message>
        <source>this drive has no trash folder that can be used</source>
        <translation>此磁盘没有可用的废纸篓文件夹</translation>
    </message>
    <message>
        <source>the file cannot be taken out of its folder; check the folder&apos;s permissions</source>
        <translation>无法将文件移出其所在文件夹；请检查该文件夹的权限</translation>
    </message>
    <message>
        <source>the name is too long</source>
        <translation>名称过长</translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation>磁盘已满</translation>
    </message>
    <message>
        <source>the trash already holds too many files with this name</source>
        <translation>废纸篓中同名文件已过多</translation>
    </message>
    <message>
        <source>the drive is read-only</source>
        <translation>磁盘为只读</translation>
    </message>
</context>
<context>
    <name>EditSaveDialog</name>
    <message>
        <source>Save your edits?</source>
        <translation>保存你的编辑吗？</translation>
    </message>
    <message>
        <source>Overwrite the original image or save a separate copy.</source>
        <translation>覆盖原图，或另存为一份副本。</translation>
    </message>
    <message>
        <source>Discard changes</source>
        <translation>放弃更改</translation>
    </message>
    <message>
        <source>Keep editing</source>
        <translation>继续编辑</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>覆盖</translation>
    </message>
    <message>
        <source>This file was changed by another program since you began editing. Overwrite replaces that newer version.</source>
        <translation>开始编辑后，此文件已被其他程序更改。覆盖会替换那个较新的版本。</translation>
    </message>
    <message>
        <source>Overwrite newer file</source>
        <translation>覆盖较新的文件</translation>
    </message>
    <message>
        <source>Save as</source>
        <translation>另存为</translation>
    </message>
    <message>
        <source>%1 It cannot be overwritten: save a separate copy.</source>
        <extracomment>%1 is one sentence saying why the file cannot be overwritten.</extracomment>
        <translation>%1无法覆盖，请另存为一份副本。</translation>
    </message>
    <message>
        <source>Overwrite leaves out: %1.</source>
        <extracomment>%1 lists what the saved file would not hold, as the message after a save names it.</extracomment>
        <translation>覆盖后将不保留：%1。</translation>
    </message>
    <message>
        <source>%1 Use Save as.</source>
        <extracomment>%1 is one sentence saying why the file cannot be overwritten.</extracomment>
        <translation>%1请使用“另存为”。</translation>
    </message>
</context>
<context>
    <name>FeedbackDialog</name>
    <message>
        <source>Problem report</source>
        <translation>问题反馈</translation>
    </message>
    <message>
        <source>Feature suggestion</source>
        <translation>功能建议</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>其他</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>反馈</translation>
    </message>
    <message>
        <source>Tell us what could be better. Your feedback goes straight to the developer.</source>
        <translation>告诉我们哪里可以做得更好。您的反馈会直接送达开发者。</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>类型</translation>
    </message>
    <message>
        <source>Describe the problem or your suggestion...</source>
        <translation>描述遇到的问题或您的建议...</translation>
    </message>
    <message>
        <source>Contact (optional) - so we can reply to you</source>
        <translation>联系方式（可选）- 方便我们回复您</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Send feedback</source>
        <translation>发送反馈</translation>
    </message>
    <message>
        <source>%1 / %2</source>
        <translation>%1 / %2</translation>
    </message>
    <message>
        <source>Sending...</source>
        <translation>正在发送...</translation>
    </message>
    <message>
        <source>Please write a few words first.</source>
        <translation>请先写几句话。</translation>
    </message>
    <message>
        <source>Please keep it within %1 characters.</source>
        <translation>请控制在 %1 个字符以内。</translation>
    </message>
    <message>
        <source>Sending failed. Your text is kept as a draft on this device - please try again later.</source>
        <translation>发送失败。您的内容已作为草稿保存在本机，请稍后再试。</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Thank you - your feedback has been sent.</source>
        <translation>谢谢！您的反馈已发送。</translation>
    </message>
    <message>
        <source>This copy of Orvex has no feedback service configured, so feedback cannot be sent from it.</source>
        <translation>此 Orvex 副本未配置反馈服务，因此无法从这里发送反馈。</translation>
    </message>
    <message>
        <source>A contact can be at most %1 characters long; anything longer is cut off.</source>
        <translation>联系方式最多 %1 个字符，超出部分会被截掉。</translation>
    </message>
</context>
<context>
    <name>FileAssociationSettings</name>
    <message>
        <source>System managed</source>
        <translation>由系统管理</translation>
    </message>
    <message>
        <source>The system always keeps one default app for each format, so a whole section cannot be cleared. Use a row&apos;s “Change” to switch a format to another app.</source>
        <translation>系统始终为每种格式保留一个默认应用，因此无法清空整个分组。请使用某一行的“更改”将该格式切换到其他应用。</translation>
    </message>
    <message>
        <source>Setting…</source>
        <translation>正在设置…</translation>
    </message>
    <message>
        <source>Updating default applications…</source>
        <translation>正在更新默认应用程序…</translation>
    </message>
    <message>
        <source>Could not update default applications.</source>
        <translation>无法更新默认应用程序。</translation>
    </message>
    <message>
        <source>The list has been refreshed after the “Open with” choice for %1.</source>
        <translation>已根据 %1 的“打开方式”选择刷新列表。</translation>
    </message>
    <message>
        <source>No change was made for %1.</source>
        <translation>%1 未作任何更改。</translation>
    </message>
    <message>
        <source>To change the app for %1, select a file in Finder → Get Info → Open with → Change All.</source>
        <translation>要更改 %1 的应用，请在访达中选择一个文件 → 显示简介 → 打开方式 → 全部更改。</translation>
    </message>
    <message>
        <source>The desktop did not accept the change. To change the app for %1, use your desktop&apos;s default applications settings or the file manager&apos;s “Open With” dialog.</source>
        <translation>桌面环境未接受此更改。要更改 %1 的应用，请使用桌面的默认应用程序设置或文件管理器的“打开方式”对话框。</translation>
    </message>
    <message>
        <source>Cannot reveal the application.</source>
        <translation>无法显示该应用程序。</translation>
    </message>
    <message>
        <source>Change default app</source>
        <translation>更改默认应用</translation>
    </message>
    <message>
        <source>The system always keeps one default app for each format, so a default cannot be set to “none”. To change the app for %1, select a file in Finder → Get Info → Open with → Change All.</source>
        <translation>系统始终为每种格式保留一个默认应用，因此默认应用不能设为“无”。要更改 %1 的应用，请在访达中选择一个文件 → 显示简介 → 打开方式 → 全部更改。</translation>
    </message>
    <message>
        <source>The system always keeps one default app for each format, so a default cannot be set to “none”. To change the app for %1, choose another one with “Open picker”, or use your desktop&apos;s default applications settings.</source>
        <translation>系统始终为每种格式保留一个默认应用，因此默认应用不能设为“无”。要更改 %1 的应用，请通过“打开选择器”选择另一个应用，或使用桌面的默认应用程序设置。</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Open picker</source>
        <translation>打开选择器</translation>
    </message>
    <message>
        <source>Choose the default application to open %1 files:</source>
        <translation>选择打开 %1 文件的默认应用程序：</translation>
    </message>
    <message>
        <source>Choose other app…</source>
        <translation>选择其他应用…</translation>
    </message>
    <message>
        <source>Set as default app</source>
        <translation>设为默认应用</translation>
    </message>
    <message>
        <source>Choose Application</source>
        <translation>选择应用程序</translation>
    </message>
    <message>
        <source>Current default</source>
        <translation>当前默认</translation>
    </message>
    <message>
        <source>File associations</source>
        <translation>文件关联</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>格式</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>类型</translation>
    </message>
    <message>
        <source>Default application</source>
        <translation>默认应用程序</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>操作</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>刷新</translation>
    </message>
    <message>
        <source>Image formats (%1)</source>
        <translation>图片格式（%1）</translation>
    </message>
    <message>
        <source>Video formats (%1)</source>
        <translation>视频格式（%1）</translation>
    </message>
    <message>
        <source>A tick means Orvex is the current default for that format. Tick to set it right away. You can also select a file in Finder → Get Info → Open with → Change All. Only formats listed below are registered; video codecs depend on the system.</source>
        <translation>勾选表示 Orvex 是该格式当前的默认应用。勾选即可立即设置。你也可以在访达中选择一个文件 → 显示简介 → 打开方式 → 全部更改。只注册下面列出的格式；视频编解码取决于系统。</translation>
    </message>
    <message>
        <source>Show application in Finder</source>
        <translation>在访达中显示应用程序</translation>
    </message>
    <message>
        <source>Run the packaged .app to configure associations. Install it in Applications first.</source>
        <translation>请运行打包好的 .app 来设置关联。请先将其安装到“应用程序”文件夹。</translation>
    </message>
    <message>
        <source>A tick means Orvex is the current default for that format. Tick to set it right away. You can also choose the default in your desktop&apos;s default applications settings or in the file manager&apos;s “Open With” dialog. Only formats listed below are registered; video codecs depend on the system.</source>
        <translation>勾选表示 Orvex 是该格式当前的默认应用。勾选即可立即设置。你也可以在桌面的默认应用程序设置或文件管理器的“打开方式”对话框中选择默认应用。只注册下面列出的格式；视频编解码取决于系统。</translation>
    </message>
    <message>
        <source>Show application in file manager</source>
        <translation>在文件管理器中显示应用程序</translation>
    </message>
    <message>
        <source>Start Orvex from its program folder (Orvex.app) to configure associations.</source>
        <translation>请从 Orvex 的程序文件夹（Orvex.app）启动 Orvex，再设置关联。</translation>
    </message>
    <message>
        <source>Change ›</source>
        <translation>更改 ›</translation>
    </message>
    <message>
        <source>Open system default settings</source>
        <translation>打开系统默认设置</translation>
    </message>
    <message>
        <source>Change with “Open with”</source>
        <translation>通过“打开方式”更改</translation>
    </message>
    <message>
        <source>Welcome to Orvex</source>
        <translation>欢迎使用 Orvex</translation>
    </message>
    <message>
        <source>Installation complete. Use “Set as default app” to open images and videos with Orvex, or tick individual formats below. You can skip this and return to More → Settings → File associations later.</source>
        <translation>安装完成。使用“设为默认应用”即可用 Orvex 打开图片和视频，也可以在下方勾选单个格式。你可以跳过此步骤，稍后在 更多 → 设置 → 文件关联 中设置。</translation>
    </message>
    <message>
        <source>Drag Orvex.app into Applications first, then quit this copy and launch the installed app. File associations will be offered there; do not associate files with a copy on the disk image.</source>
        <translation>请先将 Orvex.app 拖到“应用程序”文件夹，然后退出此副本并启动已安装的应用。文件关联将在那里提供；请勿将文件关联到磁盘映像中的副本。</translation>
    </message>
    <message>
        <source>Move the Orvex.app program folder into the Applications folder of your home folder first, then quit this copy and start the moved one. File associations will be offered there; do not associate files with a copy on a removable disk or in a download folder.</source>
        <translation>请先将 Orvex.app 程序文件夹移动到你主文件夹中的 Applications 文件夹，然后退出此副本并启动移动后的程序。文件关联将在那里提供；请勿将文件关联到可移动磁盘或下载文件夹中的副本。</translation>
    </message>
    <message numerus="yes">
        <source>Updated %n format.</source>
        <translation>
            <numerusform>已更新 %n 种格式。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Updated %n formats.</source>
        <translation>
            <numerusform>已更新 %n 种格式。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n did not take effect: %1</source>
        <translation>
            <numerusform>%n 种未生效：%1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Default application updated for %n format.</source>
        <translation>
            <numerusform>已为 %n 种格式更新默认应用程序。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Default application updated for %n formats.</source>
        <translation>
            <numerusform>已为 %n 种格式更新默认应用程序。</numerusform>
        </translation>
    </message>
    <message>
        <source>No file manager answered. The application is in %1.</source>
        <translation>没有文件管理器响应。该应用程序位于 %1。</translation>
    </message>
    <message>
        <source>Orvex (other copy: %1)</source>
        <translation>Orvex（另一个副本：%1）</translation>
    </message>
    <message>
        <source>No change was made.</source>
        <translation>未做任何更改。</translation>
    </message>
    <message>
        <source>Open formats in this copy?</source>
        <translation>改用此副本打开格式？</translation>
    </message>
    <message>
        <source>Formats set to Orvex now open in another copy of Orvex (%1). After this change, every format set to Orvex will open in this copy (%2) instead.</source>
        <translation>设为 Orvex 的格式目前由另一个 Orvex 副本（%1）打开。此更改之后，所有设为 Orvex 的格式都将改由此副本（%2）打开。</translation>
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
    <message>
        <source>File name is too long</source>
        <translation>文件名过长</translation>
    </message>
</context>
<context>
    <name>FirstRunAssociationDialog</name>
    <message>
        <source>Make Orvex your default image viewer</source>
        <translation>将 Orvex 设为默认图片查看器</translation>
    </message>
    <message>
        <source>Ticked formats will open with Orvex when double-clicked; all are ticked by default. You can change this any time in Settings → File associations. This prompt appears only once.</source>
        <translation>勾选的格式在双击时将用 Orvex 打开；默认全部勾选。你可以随时在 设置 → 文件关联 中更改。此提示只出现一次。</translation>
    </message>
    <message>
        <source>Image formats (%1)</source>
        <translation>图片格式（%1）</translation>
    </message>
    <message>
        <source>Video formats (%1)</source>
        <translation>视频格式（%1）</translation>
    </message>
    <message>
        <source>Unticked formats are left unchanged</source>
        <translation>未勾选的格式保持不变</translation>
    </message>
    <message>
        <source>Not now</source>
        <translation>暂不</translation>
    </message>
    <message>
        <source>Set as default</source>
        <translation>设为默认</translation>
    </message>
    <message>
        <source>Setup complete</source>
        <translation>设置完成</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>完成</translation>
    </message>
    <message>
        <source>Open system settings</source>
        <translation>打开系统设置</translation>
    </message>
    <message>
        <source>Select none</source>
        <translation>全不选</translation>
    </message>
    <message>
        <source>Signature format</source>
        <translation>特色格式</translation>
    </message>
    <message>
        <source>Select all</source>
        <translation>全选</translation>
    </message>
    <message>
        <source>Setting…</source>
        <translation>正在设置…</translation>
    </message>
    <message>
        <source>Setting defaults did not finish. Nothing was changed; you can try again later in Settings → File associations.</source>
        <translation>默认设置未完成。未作任何更改；你可以稍后在 设置 → 文件关联 中重试。</translation>
    </message>
    <message>
        <source>Run the packaged Orvex.app from Applications to configure file associations.</source>
        <translation>请从“应用程序”文件夹运行打包好的 Orvex.app 来设置文件关联。</translation>
    </message>
    <message>
        <source>Start Orvex from its program folder (Orvex.app) to configure file associations.</source>
        <translation>请从 Orvex 的程序文件夹（Orvex.app）启动 Orvex，再设置文件关联。</translation>
    </message>
    <message>
        <source>Of %1 formats, %2 now open with Orvex. The remaining %3 could not be updated automatically; you can change them in Settings → File associations or Finder → Get Info → Open with → Change All.</source>
        <translation>%1 种格式中，%2 种现在会用 Orvex 打开。其余 %3 种无法自动更新；你可以在 设置 → 文件关联 或 访达 → 显示简介 → 打开方式 → 全部更改 中更改。</translation>
    </message>
    <message>
        <source>Set as default (%1)</source>
        <translation>已设为默认（%1）</translation>
    </message>
    <message>
        <source>Not applied (%1)</source>
        <translation>未应用（%1）</translation>
    </message>
    <message numerus="yes">
        <source>%n format now opens with Orvex when double-clicked.</source>
        <translation>
            <numerusform>%n 种格式现在双击时会用 Orvex 打开。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>All %n formats now open with Orvex when double-clicked.</source>
        <translation>
            <numerusform>全部 %n 种格式现在双击时都会用 Orvex 打开。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n format now opens with Orvex.</source>
        <translation>
            <numerusform>%n 种格式现在会用 Orvex 打开。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n formats now open with Orvex.</source>
        <translation>
            <numerusform>%n 种格式现在会用 Orvex 打开。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n format could not be updated automatically; you can change it in Settings → File associations or in your desktop&apos;s default applications settings.</source>
        <translation>
            <numerusform>%n 种格式无法自动更新；你可以在 设置 → 文件关联 或桌面的默认应用程序设置中更改。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n formats could not be updated automatically; you can change them in Settings → File associations or in your desktop&apos;s default applications settings.</source>
        <translation>
            <numerusform>%n 种格式无法自动更新；你可以在 设置 → 文件关联 或桌面的默认应用程序设置中更改。</numerusform>
        </translation>
    </message>
    <message>
        <source>Setup failed</source>
        <translation>设置失败</translation>
    </message>
    <message>
        <source>Setup incomplete</source>
        <translation>设置未全部完成</translation>
    </message>
</context>
<context>
    <name>ImageEditorWidget</name>
    <message>
        <source>Save edited image as</source>
        <translation>将编辑后的图片另存为</translation>
    </message>
    <message>
        <source>Save failed</source>
        <translation>保存失败</translation>
    </message>
    <message>
        <source>Another program changed this file while it was being saved, so it was not overwritten. Your edits are still open.</source>
        <translation>保存期间其他程序更改了此文件，因此未覆盖。您的编辑仍处于打开状态。</translation>
    </message>
    <message>
        <source>Rectangle</source>
        <translation>矩形</translation>
    </message>
    <message>
        <source>Ellipse</source>
        <translation>椭圆</translation>
    </message>
    <message>
        <source>Arrow</source>
        <translation>箭头</translation>
    </message>
    <message>
        <source>Pen</source>
        <translation>画笔</translation>
    </message>
    <message>
        <source>Mosaic</source>
        <translation>马赛克</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>文字</translation>
    </message>
    <message>
        <source>Crop</source>
        <translation>裁剪</translation>
    </message>
    <message>
        <source>Copy edited image</source>
        <translation>复制编辑后的图片</translation>
    </message>
    <message>
        <source>Fit to window · Scroll to zoom, Space or middle button to pan</source>
        <translation>适应窗口 · 滚动缩放，按住空格键或中键拖动</translation>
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
        <translation>应用</translation>
    </message>
    <message>
        <source>Saving…</source>
        <translation>正在保存…</translation>
    </message>
    <message>
        <source>comment</source>
        <translation>注释</translation>
    </message>
    <message>
        <source>Undo · %1</source>
        <comment>%1 is the undo key, such as Ctrl+Z</comment>
        <translation>撤销 · %1</translation>
    </message>
    <message>
        <source>colour profile</source>
        <translation>色彩配置文件</translation>
    </message>
    <message>
        <source>text %1</source>
        <translation>文本 %1</translation>
    </message>
    <message>
        <source>text</source>
        <translation>文本</translation>
    </message>
    <message>
        <source>Not kept, as this file type cannot hold it: %1.</source>
        <translation>此文件类型无法容纳，未保留：%1。</translation>
    </message>
    <message>
        <source>metadata</source>
        <translation>元数据</translation>
    </message>
    <message>
        <source>Not kept, as it is damaged: %1.</source>
        <translation>已损坏，未保留：%1。</translation>
    </message>
    <message>
        <source>Colours are stored with 8 bits per channel; the original had 16.</source>
        <translation>颜色以每通道 8 位保存；原图为 16 位。</translation>
    </message>
    <message>
        <source>Image saved.</source>
        <translation>图像已保存。</translation>
    </message>
    <message>
        <source>Photoshop resources</source>
        <translation>Photoshop 资源</translation>
    </message>
    <message>
        <source>extended XMP</source>
        <translation>扩展 XMP</translation>
    </message>
    <message>
        <source>thumbnail</source>
        <translation>缩略图</translation>
    </message>
    <message>
        <source>unedited picture</source>
        <translation>未编辑的原图</translation>
    </message>
    <message>
        <source>depth map</source>
        <translation>深度图</translation>
    </message>
    <message>
        <source>Photoshop paths</source>
        <translation>Photoshop 路径</translation>
    </message>
    <message>
        <source>the regions cut away, such as named faces</source>
        <translation>被裁掉的区域（如已命名的人脸）</translation>
    </message>
    <message>
        <source>the panorama layout</source>
        <translation>全景布局</translation>
    </message>
    <message>
        <source>the IPTC preview</source>
        <translation>IPTC 预览图</translation>
    </message>
    <message>
        <source>the preview in the maker notes</source>
        <translation>厂商注释中的预览图</translation>
    </message>
    <message>
        <source>the pictures in the maker segments</source>
        <translation>厂商数据段中的图像</translation>
    </message>
    <message>
        <source>parts of the maker notes</source>
        <translation>厂商注释的部分内容</translation>
    </message>
    <message>
        <source>parts of the EXIF</source>
        <translation>EXIF 的部分内容</translation>
    </message>
    <message>
        <source>the keywords</source>
        <translation>关键词</translation>
    </message>
    <message>
        <source>the description</source>
        <translation>描述</translation>
    </message>
    <message>
        <source>the title</source>
        <translation>标题</translation>
    </message>
    <message>
        <source>the user comment</source>
        <translation>用户注释</translation>
    </message>
    <message>
        <source>the comment</source>
        <translation>注释</translation>
    </message>
    <message>
        <source>the %1 field %2</source>
        <translation>%1 字段 %2</translation>
    </message>
    <message>
        <source>the content credentials</source>
        <translation>内容凭证</translation>
    </message>
    <message>
        <source>another copy of the picture found in the file</source>
        <translation>在文件中找到的图像的另一份副本</translation>
    </message>
    <message>
        <source>Not kept, as the editor writes it only into JPEG and PNG files: %1.</source>
        <translation>编辑器只将其写入 JPEG 和 PNG 文件，未保留：%1。</translation>
    </message>
    <message>
        <source>Left out, as it no longer matches the edited picture: %1.</source>
        <translation>已与编辑后的图像不符，未保留：%1。</translation>
    </message>
    <message>
        <source>Colours are stored as RGB, without the original&apos;s CMYK colour profile.</source>
        <translation>颜色以 RGB 保存，不含原图的 CMYK 色彩配置文件。</translation>
    </message>
    <message>
        <source>Colours are stored as RGB, without the original&apos;s colour profile.</source>
        <translation>颜色以 RGB 保存，不含原图的色彩配置文件。</translation>
    </message>
    <message>
        <source>Not kept: page 2 of the TIFF; only the first page was saved.</source>
        <translation>未保留：TIFF 的第 2 页；只保存了第一页。</translation>
    </message>
    <message>
        <source>Not kept: pages 2–%1 of the TIFF; only the first page was saved.</source>
        <translation>未保留：TIFF 的第 2–%1 页；只保存了第一页。</translation>
    </message>
    <message>
        <source>Not kept: the animation (%1 frames); the first frame was saved.</source>
        <translation>未保留：动画（%1 帧）；保存了第一帧。</translation>
    </message>
    <message>
        <source>Not kept: the CMYK ink values and the CMYK colour profile; colours are stored as RGB.</source>
        <translation>未保留：CMYK 油墨值和 CMYK 色彩配置文件；颜色以 RGB 保存。</translation>
    </message>
    <message>
        <source>Not kept: the CMYK ink values; colours are stored as RGB.</source>
        <translation>未保留：CMYK 油墨值；颜色以 RGB 保存。</translation>
    </message>
    <message>
        <source>Not kept, as the file system refused them: the file&apos;s attributes %1.</source>
        <translation>文件系统拒绝，未保留：文件的属性 %1。</translation>
    </message>
    <message>
        <source>Not kept: the file&apos;s group %1; the file now belongs to your own group.</source>
        <translation>未保留：文件的组 %1；文件现在属于您自己的组。</translation>
    </message>
    <message>
        <source>This name now leads to another file, so nothing was written. Your edits are still open.</source>
        <translation>此名称现在指向另一个文件，因此未写入任何内容。您的编辑仍保持打开。</translation>
    </message>
    <message>
        <source>maker segments</source>
        <translation>厂商数据段</translation>
    </message>
    <message>
        <source>the second picture stored after the photo (an HDR gain map)</source>
        <translation>存储在照片之后的第二张图像（HDR 增益图）</translation>
    </message>
    <message>
        <source>the second picture stored after the photo</source>
        <translation>存储在照片之后的第二张图像</translation>
    </message>
    <message>
        <source>the pictures stored after the photo that its index does not list</source>
        <translation>存储在照片之后、未列入其索引的图像</translation>
    </message>
    <message>
        <source>the pictures in the maker&apos;s data stored after the photo</source>
        <translation>存储在照片之后的厂商数据中的图像</translation>
    </message>
    <message>
        <source>the video stored after the photo</source>
        <translation>存储在照片之后的视频</translation>
    </message>
    <message>
        <source>the data stored after the picture</source>
        <translation>存储在图像之后的数据</translation>
    </message>
    <message>
        <source>Not kept: %1.</source>
        <translation>未保留：%1。</translation>
    </message>
    <message>
        <source>%1 Save the edit under another name.</source>
        <extracomment>%1 is one sentence saying why the file cannot be replaced.</extracomment>
        <translation>%1请以其他名称保存编辑结果。</translation>
    </message>
    <message>
        <source>the second EXIF block</source>
        <translation>第二个 EXIF 块</translation>
    </message>
    <message>
        <source>the XMP&apos;s description of what is stored after the photo</source>
        <translation>XMP 中对照片之后所存内容的描述</translation>
    </message>
    <message>
        <source>Not kept, as a file holds only one EXIF block: %1.</source>
        <translation>一个文件只含一个 EXIF 块，未保留：%1。</translation>
    </message>
    <message>
        <source>Not kept, as the file does not hold what it describes: %1.</source>
        <translation>文件中没有其所描述的内容，未保留：%1。</translation>
    </message>
    <message>
        <source>Left out, as it held a picture: %1.</source>
        <extracomment>%1 lists text fields of the photo&apos;s metadata (its keywords, its description) that went whole or in part.</extracomment>
        <translation>因其中含有图像，未保留：%1。</translation>
    </message>
</context>
<context>
    <name>ImagePreviewLabel</name>
    <message>
        <source>Loading image</source>
        <translation>正在加载图片</translation>
    </message>
    <message>
        <source>Show in folder</source>
        <translation>在文件夹中显示</translation>
    </message>
    <message>
        <source>Copy selected text</source>
        <translation>复制所选文字</translation>
    </message>
    <message>
        <source>Copy all text</source>
        <translation>复制全部文字</translation>
    </message>
    <message>
        <source>Save image as…</source>
        <translation>图片另存为…</translation>
    </message>
    <message>
        <source>Open in Preview</source>
        <translation>用“预览”打开</translation>
    </message>
    <message>
        <source>Open containing folder</source>
        <translation>打开所在文件夹</translation>
    </message>
    <message>
        <source>Copy image</source>
        <translation>复制图片</translation>
    </message>
    <message>
        <source>Fit to window</source>
        <translation>适应窗口</translation>
    </message>
    <message>
        <source>Actual size</source>
        <translation>实际大小</translation>
    </message>
    <message>
        <source>Rotate left</source>
        <translation>向左旋转</translation>
    </message>
    <message>
        <source>Rotate right</source>
        <translation>向右旋转</translation>
    </message>
    <message>
        <source>Open an image or folder, or drop an image here to view</source>
        <translation>打开图片或文件夹，或将图片拖到此处查看</translation>
    </message>
    <message>
        <source>Play animation</source>
        <translation>播放动画</translation>
    </message>
    <message>
        <source>Pause animation</source>
        <translation>暂停动画</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>Save as</source>
        <translation>另存为</translation>
    </message>
    <message>
        <source>Export current frame</source>
        <translation>导出当前帧</translation>
    </message>
    <message>
        <source>Export original video</source>
        <translation>导出原始视频</translation>
    </message>
    <message>
        <source>Image information</source>
        <translation>图片信息</translation>
    </message>
    <message>
        <source>Extract text</source>
        <translation>提取文字</translation>
    </message>
    <message>
        <source>Translate</source>
        <translation>翻译</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>重命名</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Open in default application</source>
        <translation>在默认应用程序中打开</translation>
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
        <translation>缺少原图</translation>
    </message>
    <message>
        <source>Insufficient memory</source>
        <translation>内存不足</translation>
    </message>
    <message>
        <source>Expected JSON with a regions array</source>
        <translation>回复应为包含 regions 数组的 JSON</translation>
    </message>
    <message>
        <source>Invalid translated text</source>
        <translation>译文无效</translation>
    </message>
    <message>
        <source>Translation too large</source>
        <translation>译文过长</translation>
    </message>
    <message>
        <source>Invalid OCR region ID</source>
        <translation>文字区域编号无效</translation>
    </message>
    <message>
        <source>Duplicate OCR region ID</source>
        <translation>文字区域编号重复</translation>
    </message>
    <message>
        <source>Missing region box</source>
        <translation>缺少区域框</translation>
    </message>
    <message>
        <source>Invalid region box</source>
        <translation>区域框无效</translation>
    </message>
    <message>
        <source>Region box outside image</source>
        <translation>区域框超出图片范围</translation>
    </message>
    <message>
        <source>Region too small</source>
        <translation>区域太小</translation>
    </message>
    <message>
        <source>No translatable regions</source>
        <translation>没有可翻译的区域</translation>
    </message>
</context>
<context>
    <name>ImageViewerToolBar</name>
    <message>
        <source>Open folder</source>
        <translation>打开文件夹</translation>
    </message>
    <message>
        <source>Open file or folder</source>
        <translation>打开文件或文件夹</translation>
    </message>
    <message>
        <source>Previous image</source>
        <translation>上一张</translation>
    </message>
    <message>
        <source>Next image</source>
        <translation>下一张</translation>
    </message>
    <message>
        <source>Show/hide thumbnails</source>
        <translation>显示/隐藏缩略图</translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation>缩小</translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation>放大</translation>
    </message>
    <message>
        <source>Actual size</source>
        <translation>实际大小</translation>
    </message>
    <message>
        <source>Rotate left</source>
        <translation>向左旋转</translation>
    </message>
    <message>
        <source>Rotate right</source>
        <translation>向右旋转</translation>
    </message>
    <message>
        <source>Extract text</source>
        <translation>提取文字</translation>
    </message>
    <message>
        <source>Copy recognized text</source>
        <translation>复制识别的文字</translation>
    </message>
    <message>
        <source>Edit image</source>
        <translation>编辑图片</translation>
    </message>
    <message>
        <source>Translate image</source>
        <translation>翻译图片</translation>
    </message>
    <message>
        <source>Save image as</source>
        <translation>图片另存为</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>More tools</source>
        <translation>更多工具</translation>
    </message>
    <message>
        <source>Delete file</source>
        <translation>删除文件</translation>
    </message>
    <message>
        <source>Switch to 1:1</source>
        <translation>切换到 1:1</translation>
    </message>
    <message>
        <source>Fit to window</source>
        <translation>适应窗口</translation>
    </message>
    <message>
        <source>Save video as</source>
        <translation>视频另存为</translation>
    </message>
</context>
<context>
    <name>ImageViewerWidget</name>
    <message>
        <source>No image opened</source>
        <translation>未打开图片</translation>
    </message>
    <message>
        <source>Previous image</source>
        <translation>上一张</translation>
    </message>
    <message>
        <source>Next image</source>
        <translation>下一张</translation>
    </message>
    <message>
        <source>Pause · Space</source>
        <translation>暂停 · 空格</translation>
    </message>
    <message>
        <source>Play / replay · Space</source>
        <translation>播放 / 重播 · 空格</translation>
    </message>
    <message>
        <source>Previous frame</source>
        <translation>上一帧</translation>
    </message>
    <message>
        <source>Next frame</source>
        <translation>下一帧</translation>
    </message>
    <message>
        <source>Drag to move · double-click to reset</source>
        <translation>拖动以移动 · 双击复位</translation>
    </message>
    <message>
        <source>Drag to choose a frame</source>
        <translation>拖动以选择帧</translation>
    </message>
    <message>
        <source>Frame %1</source>
        <translation>第 %1 帧</translation>
    </message>
    <message numerus="yes">
        <source>OCR done: %n line</source>
        <translation>
            <numerusform>文字识别完成：%n 行</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>OCR done: %n lines</source>
        <translation>
            <numerusform>文字识别完成：%n 行</numerusform>
        </translation>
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
    <name>MainWindow</name>
    <message>
        <source>This file is open, but macOS has not allowed browsing its folder.</source>
        <translation>此文件已打开，但 macOS 未允许浏览其所在文件夹。</translation>
    </message>
    <message>
        <source>Select folder…</source>
        <translation>选择文件夹…</translation>
    </message>
    <message>
        <source>Already the first image</source>
        <translation>已经是第一张</translation>
    </message>
    <message>
        <source>Already the last image</source>
        <translation>已经是最后一张</translation>
    </message>
    <message>
        <source>Check for updates…</source>
        <translation>检查更新…</translation>
    </message>
    <message>
        <source>Keep window on top</source>
        <translation>窗口置顶</translation>
    </message>
    <message>
        <source>View original</source>
        <translation>查看原图</translation>
    </message>
    <message>
        <source>View translation</source>
        <translation>查看译图</translation>
    </message>
    <message>
        <source>Save translated image…</source>
        <translation>保存译图…</translation>
    </message>
    <message>
        <source>Translate image</source>
        <translation>翻译图片</translation>
    </message>
    <message>
        <source>Copy all</source>
        <translation>全部复制</translation>
    </message>
    <message>
        <source>No text yet</source>
        <translation>暂无文字</translation>
    </message>
    <message>
        <source>Recognize</source>
        <translation>识别</translation>
    </message>
    <message>
        <source>Translate</source>
        <translation>翻译</translation>
    </message>
    <message>
        <source>Local OCR text will appear here.</source>
        <translation>本地 OCR 文字将显示在这里。</translation>
    </message>
    <message>
        <source>Translate to generate an image with translated text in place.</source>
        <translation>翻译后将生成一张原位替换为译文的图片。</translation>
    </message>
    <message>
        <source>Local extraction is offline. AI actions send the image and recognized text.</source>
        <translation>本地识别完全离线。AI 操作会发送图片和识别出的文字。</translation>
    </message>
    <message>
        <source>AI Polish</source>
        <translation>AI 润色</translation>
    </message>
    <message>
        <source>AI Recognize</source>
        <translation>AI 识别</translation>
    </message>
    <message>
        <source>Translate again</source>
        <translation>重新翻译</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Open image / video</source>
        <translation>打开图片 / 视频</translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation>打开文件夹</translation>
    </message>
    <message>
        <source>Open file or folder</source>
        <translation>打开文件或文件夹</translation>
    </message>
    <message>
        <source>Open containing folder</source>
        <translation>打开所在文件夹</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>反馈</translation>
    </message>
    <message>
        <source>Open this folder</source>
        <translation>打开此文件夹</translation>
    </message>
    <message>
        <source>Source file is incomplete. Available pixels are shown; missing data requires the original file.</source>
        <translation>源文件不完整。已显示可用像素；缺失的数据需要原始文件。</translation>
    </message>
    <message>
        <source>Incomplete source file. Save As preserves its original bytes.</source>
        <translation>源文件不完整。“另存为”会保留其原始字节。</translation>
    </message>
    <message>
        <source>Source file is damaged. Part of its picture could not be read and is shown grey; edits can only be saved as a copy.</source>
        <translation>源文件已损坏。图片的部分内容无法读取，显示为灰色；编辑只能另存为副本。</translation>
    </message>
    <message>
        <source>Damaged source file. Overwriting it would lose what could not be read.</source>
        <translation>源文件已损坏。覆盖它会丢失无法读取的内容。</translation>
    </message>
    <message>
        <source>No readable text found. For small or blurry text, try a close-up image or AI recognition.</source>
        <translation>未找到可读文字。文字较小或模糊时，请尝试特写图片或 AI 识别。</translation>
    </message>
    <message>
        <source>No images</source>
        <translation>没有图片</translation>
    </message>
    <message>
        <source>This folder has no supported images or videos.</source>
        <translation>此文件夹中没有支持的图片或视频。</translation>
    </message>
    <message>
        <source>Cannot open %1</source>
        <translation>无法打开 %1</translation>
    </message>
    <message>
        <source>OCR recognizing...</source>
        <translation>OCR 识别中...</translation>
    </message>
    <message>
        <source>OCR recognizing</source>
        <translation>OCR 识别中</translation>
    </message>
    <message>
        <source>Cached OCR failed</source>
        <translation>缓存的 OCR 失败</translation>
    </message>
    <message>
        <source>OCR failed</source>
        <translation>OCR 失败</translation>
    </message>
    <message>
        <source>Quorvelind engine is not bundled in this build.</source>
        <translation>此版本未包含 Quorvelind 引擎。</translation>
    </message>
    <message>
        <source>Could not create OCR engine: %1</source>
        <translation>无法创建 OCR 引擎：%1</translation>
    </message>
    <message>
        <source>Recognition failed</source>
        <translation>识别失败</translation>
    </message>
    <message>
        <source>Cached OCR</source>
        <translation>已缓存的 OCR</translation>
    </message>
    <message>
        <source>Recognition done</source>
        <translation>识别完成</translation>
    </message>
    <message>
        <source>%1: %2 lines</source>
        <translation>%1：%2 行</translation>
    </message>
    <message>
        <source>Result copied to clipboard</source>
        <translation>结果已复制到剪贴板</translation>
    </message>
    <message>
        <source>Text copied</source>
        <translation>文字已复制</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>语言</translation>
    </message>
    <message>
        <source>Language changes apply immediately and are saved for next launch.</source>
        <translation>语言更改立即生效，并会保存到下次启动。</translation>
    </message>
    <message>
        <source>Live Photos</source>
        <translation>实况照片</translation>
    </message>
    <message>
        <source>Merge same-name photos and short videos</source>
        <translation>合并同名照片和短视频</translation>
    </message>
    <message>
        <source>AI Service</source>
        <translation>AI 服务</translation>
    </message>
    <message>
        <source>Configure an OpenAI Chat Completions compatible vision service</source>
        <translation>配置兼容 OpenAI Chat Completions 的视觉服务</translation>
    </message>
    <message>
        <source>Text model</source>
        <translation>文本模型</translation>
    </message>
    <message>
        <source>Vision model</source>
        <translation>视觉模型</translation>
    </message>
    <message>
        <source>Translate to</source>
        <translation>翻译为</translation>
    </message>
    <message>
        <source>Follow UI language</source>
        <translation>跟随界面语言</translation>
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
        <translation>文本模型名称</translation>
    </message>
    <message>
        <source>Vision model name</source>
        <translation>视觉模型名称</translation>
    </message>
    <message>
        <source>AI polish, recognition, or translation sends the current image and local OCR text to the configured service.</source>
        <translation>AI 润色、识别或翻译会将当前图片和本地 OCR 文字发送到所配置的服务。</translation>
    </message>
    <message>
        <source>You can test whether the current AI configuration works.</source>
        <translation>可以测试当前 AI 配置是否可用。</translation>
    </message>
    <message>
        <source>Test</source>
        <translation>测试</translation>
    </message>
    <message>
        <source>Please fill in API Key, Base URL, and at least one model name first.</source>
        <translation>请先填写 API Key、Base URL 和至少一个模型名称。</translation>
    </message>
    <message>
        <source>Testing connection: %1</source>
        <translation>正在测试连接：%1</translation>
    </message>
    <message>
        <source>Test passed: service returned a response. HTTP %1</source>
        <translation>测试通过：服务已返回响应。HTTP %1</translation>
    </message>
    <message>
        <source>Test failed: HTTP %1, empty response body.</source>
        <translation>测试失败：HTTP %1，响应内容为空。</translation>
    </message>
    <message>
        <source>Test failed: HTTP %1, no text parsed. Response: %2</source>
        <translation>测试失败：HTTP %1，未解析到文字。响应：%2</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Please configure API Key, Base URL, and Vision Model in Settings first.</source>
        <translation>请先在设置中配置 API Key、Base URL 和视觉模型。</translation>
    </message>
    <message>
        <source>Could not encode the current image.</source>
        <translation>无法编码当前图片。</translation>
    </message>
    <message>
        <source>Processing...</source>
        <translation>处理中...</translation>
    </message>
    <message>
        <source>AI request failed: %1</source>
        <translation>AI 请求失败：%1</translation>
    </message>
    <message>
        <source>AI request failed: %1
%2</source>
        <translation>AI 请求失败：%1
%2</translation>
    </message>
    <message>
        <source>AI returned no text. HTTP %1, empty response body.</source>
        <translation>AI 未返回文字。HTTP %1，响应内容为空。</translation>
    </message>
    <message>
        <source>AI returned no text. HTTP %1, response:
%2</source>
        <translation>AI 未返回文字。HTTP %1，响应：
%2</translation>
    </message>
    <message>
        <source>Loading original image…</source>
        <translation>正在加载原图…</translation>
    </message>
    <message>
        <source>Editing source budget: 256 MiB (about 67 megapixels)</source>
        <translation>可编辑的原图上限：256 MiB（约 6700 万像素）</translation>
    </message>
    <message>
        <source>Edit · load the full-resolution original</source>
        <translation>编辑 · 加载全分辨率原图</translation>
    </message>
    <message>
        <source>Clean up the existing local OCR text.</source>
        <translation>整理现有的本地 OCR 文字。</translation>
    </message>
    <message>
        <source>Select the folder containing this file</source>
        <translation>选择包含此文件的文件夹</translation>
    </message>
    <message>
        <source>Elapsed: %1 s</source>
        <translation>已用时：%1 秒</translation>
    </message>
    <message>
        <source>The file no longer exists. It may have been moved or deleted.</source>
        <translation>文件已不存在，可能已被移动或删除。</translation>
    </message>
    <message>
        <source>The file is empty (0 bytes).</source>
        <translation>文件为空（0 字节）。</translation>
    </message>
    <message>
        <source>The file cannot be read. Check its permissions or whether another app is using it.</source>
        <translation>无法读取文件。请检查其权限，或是否有其他应用正在使用它。</translation>
    </message>
    <message>
        <source>no extension</source>
        <translation>无扩展名</translation>
    </message>
    <message>
        <source>The extension is %1, but the content is actually %2.</source>
        <translation>扩展名为 %1，但内容实际上是 %2。</translation>
    </message>
    <message>
        <source>The image is too large to decode.</source>
        <translation>图像太大，无法解码。</translation>
    </message>
    <message>
        <source>The file may be damaged or incomplete.</source>
        <translation>文件可能已损坏或不完整。</translation>
    </message>
    <message>
        <source>This image uses a format or feature that is not supported.</source>
        <translation>此图像使用了不受支持的格式或功能。</translation>
    </message>
    <message>
        <source>The decoder for this image format is unavailable.</source>
        <translation>此图像格式的解码器不可用。</translation>
    </message>
    <message>
        <source>The content is not a recognized image. The file may not be an image, or it is damaged.</source>
        <translation>内容不是可识别的图像。该文件可能不是图像，或已损坏。</translation>
    </message>
    <message>
        <source>Test failed: HTTPS requires OpenSSL next to the executable (libssl/libcrypto). Raw error: %1</source>
        <translation>测试失败：HTTPS 需要可执行文件旁的 OpenSSL（libssl/libcrypto）。原始错误：%1</translation>
    </message>
    <message>
        <source>Test failed: could not connect to %1. Check the Base URL host and port, and make sure the local API service is running. Raw error: %2</source>
        <translation>测试失败：无法连接到 %1。请检查 Base URL 的主机和端口，并确认本地 API 服务正在运行。原始错误：%2</translation>
    </message>
    <message>
        <source> Current port is 1445; if you are using the local reverse-proxy service shown in the screenshot, change it to 1455.</source>
        <translation> 当前端口为 1445；如果你使用的是截图中的本地反向代理服务，请改为 1455。</translation>
    </message>
    <message>
        <source>Test failed: service host %1 was not found. Check the Base URL. Raw error: %2</source>
        <translation>测试失败：找不到服务主机 %1。请检查 Base URL。原始错误：%2</translation>
    </message>
    <message>
        <source>Test failed: request to %1 timed out or was canceled. Make sure the local API service is available. Raw error: %2</source>
        <translation>测试失败：对 %1 的请求超时或已取消。请确认本地 API 服务可用。原始错误：%2</translation>
    </message>
    <message>
        <source>Test failed: TLS handshake with %1 failed. Check the certificate chain and that OpenSSL 1.1 is bundled. Raw error: %2</source>
        <translation>测试失败：与 %1 的 TLS 握手失败。请检查证书链，并确认已附带 OpenSSL 1.1。原始错误：%2</translation>
    </message>
    <message>
        <source>Test failed: %1; request URL: %2</source>
        <translation>测试失败：%1；请求地址：%2</translation>
    </message>
    <message>
        <source>Test failed: %1; %2; request URL: %3</source>
        <translation>测试失败：%1；%2；请求地址：%3</translation>
    </message>
    <message>
        <source>Not sent: the API key would travel unencrypted to %1. Use an https:// Base URL.</source>
        <translation>未发送：API 密钥将以未加密方式传送到 %1。请使用 https:// 的 Base URL。</translation>
    </message>
    <message>
        <source>AI reply larger than 16 MiB</source>
        <translation>AI 回复超过 16 MiB</translation>
    </message>
    <message>
        <source>Editing supports up to 256 MiB of source pixels (about 67 megapixels)</source>
        <translation>编辑最多支持 256 MiB 的源像素（约 6700 万像素）</translation>
    </message>
    <message>
        <source>Loading original image for editing…</source>
        <translation>正在加载原图以供编辑…</translation>
    </message>
    <message>
        <source>Unable to load a complete original image for editing</source>
        <translation>无法加载完整的原图以供编辑</translation>
    </message>
    <message>
        <source>Processing</source>
        <translation>处理中</translation>
    </message>
    <message>
        <source>Cannot play animation: </source>
        <translation>无法播放动画：</translation>
    </message>
    <message>
        <source>Cannot prepare motion-photo playback</source>
        <translation>无法准备动态照片播放</translation>
    </message>
    <message>
        <source>Cannot prepare motion photo: </source>
        <translation>无法准备动态照片：</translation>
    </message>
    <message>
        <source>Source file changed</source>
        <translation>源文件已更改</translation>
    </message>
    <message>
        <source>Cannot play this motion photo</source>
        <translation>无法播放此动态照片</translation>
    </message>
    <message>
        <source>Motion-photo playback failed: </source>
        <translation>动态照片播放失败：</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>实况</translation>
    </message>
    <message>
        <source>Live photo</source>
        <translation>实况照片</translation>
    </message>
    <message>
        <source>Return to photo · Esc (Space to pause / resume)</source>
        <translation>返回照片 · Esc（空格键暂停 / 继续）</translation>
    </message>
    <message>
        <source>Play live photo · Space</source>
        <translation>播放实况照片 · 空格键</translation>
    </message>
    <message>
        <source>Extracting text regions locally…</source>
        <translation>正在本地提取文字区域…</translation>
    </message>
    <message>
        <source>Waiting for the vision service to locate and translate text…</source>
        <translation>正在等待视觉服务定位并翻译文字…</translation>
    </message>
    <message>
        <source>Translation received; building the image…</source>
        <translation>已收到译文，正在生成图片…</translation>
    </message>
    <message>
        <source>Service: %1 s · Image rendering: %2 s</source>
        <translation>服务：%1 秒 · 图片渲染：%2 秒</translation>
    </message>
    <message>
        <source>Unable to build the translated image: %1. Try again or check the vision model.</source>
        <translation>无法生成翻译后的图片：%1。请重试或检查视觉模型。</translation>
    </message>
    <message>
        <source>Translated image ready</source>
        <translation>翻译图片已生成</translation>
    </message>
    <message>
        <source>Save translated image</source>
        <translation>保存翻译图片</translation>
    </message>
    <message>
        <source>Choose another path to keep the original</source>
        <translation>请选择其他路径以保留原图</translation>
    </message>
    <message>
        <source>Translated image saved</source>
        <translation>翻译图片已保存</translation>
    </message>
    <message>
        <source>Unable to save translated image</source>
        <translation>无法保存翻译图片</translation>
    </message>
    <message>
        <source>ICC color profile</source>
        <translation>ICC 颜色配置文件</translation>
    </message>
    <message>
        <source>Location</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>File size</source>
        <translation>文件大小</translation>
    </message>
    <message>
        <source>Aspect ratio</source>
        <translation>宽高比</translation>
    </message>
    <message>
        <source>Transparency</source>
        <translation>透明度</translation>
    </message>
    <message>
        <source>Supported</source>
        <translation>支持</translation>
    </message>
    <message>
        <source>Opaque</source>
        <translation>不透明</translation>
    </message>
    <message>
        <source>Display color space</source>
        <translation>显示色彩空间</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>修改时间</translation>
    </message>
    <message>
        <source>Shooting parameters</source>
        <translation>拍摄参数</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>相机</translation>
    </message>
    <message>
        <source>Lens</source>
        <translation>镜头</translation>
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
        <translation>快门速度</translation>
    </message>
    <message>
        <source>ISO</source>
        <translation>ISO</translation>
    </message>
    <message>
        <source>Date taken</source>
        <translation>拍摄日期</translation>
    </message>
    <message>
        <source>Paired by file name: %1</source>
        <translation>按文件名配对：%1</translation>
    </message>
    <message>
        <source>Paired by ContentIdentifier: %1</source>
        <translation>按 ContentIdentifier 配对：%1</translation>
    </message>
    <message>
        <source>Live Photo</source>
        <translation>实况照片</translation>
    </message>
    <message>
        <source>Delete file</source>
        <translation>删除文件</translation>
    </message>
    <message>
        <source>Move %1 to the trash? It can be restored from the trash.</source>
        <translation>将 %1 移到废纸篓？之后可从废纸篓中恢复。</translation>
    </message>
    <message>
        <source>The paired live-photo video %1 will also be moved to the trash.</source>
        <translation>配对的实况照片视频 %1 也会移到废纸篓。</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Could not move the file to the trash</source>
        <translation>无法将文件移到废纸篓</translation>
    </message>
    <message>
        <source>Rename file</source>
        <translation>重命名文件</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>重命名</translation>
    </message>
    <message>
        <source>Change extension?</source>
        <translation>更改扩展名？</translation>
    </message>
    <message>
        <source>Changing the file extension may make the file unusable. Continue?</source>
        <translation>更改文件扩展名可能导致文件无法使用。是否继续？</translation>
    </message>
    <message>
        <source>No file is open</source>
        <translation>没有打开的文件</translation>
    </message>
    <message>
        <source>Save video as</source>
        <translation>视频另存为</translation>
    </message>
    <message>
        <source>Video saved</source>
        <translation>视频已保存</translation>
    </message>
    <message>
        <source>Cannot save video; choose a different path</source>
        <translation>无法保存视频，请选择其他路径</translation>
    </message>
    <message>
        <source>Image saved</source>
        <translation>图片已保存</translation>
    </message>
    <message>
        <source>Save original file as</source>
        <translation>原始文件另存为</translation>
    </message>
    <message>
        <source>Keep the original file extension</source>
        <translation>请保留原始文件扩展名</translation>
    </message>
    <message>
        <source>Unable to open the containing folder</source>
        <translation>无法打开所在文件夹</translation>
    </message>
    <message>
        <source>Unable to open the image in Preview</source>
        <translation>无法在“预览”中打开图片</translation>
    </message>
    <message>
        <source>Image copied</source>
        <translation>图片已复制</translation>
    </message>
    <message>
        <source>Export current frame…</source>
        <translation>导出当前帧…</translation>
    </message>
    <message>
        <source>Export original video…</source>
        <translation>导出原始视频…</translation>
    </message>
    <message>
        <source>Image information</source>
        <translation>图片信息</translation>
    </message>
    <message>
        <source>Copy selection</source>
        <translation>复制所选内容</translation>
    </message>
    <message>
        <source>Copy value</source>
        <translation>复制值</translation>
    </message>
    <message>
        <source>Welcome to Orvex</source>
        <translation>欢迎使用 Orvex</translation>
    </message>
    <message>
        <source>Orvex Settings</source>
        <translation>Orvex 设置</translation>
    </message>
    <message>
        <source>General / AI</source>
        <translation>通用 / AI</translation>
    </message>
    <message>
        <source>File associations</source>
        <translation>文件关联</translation>
    </message>
    <message>
        <source>Set up later</source>
        <translation>稍后设置</translation>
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
        <translation>浅色</translation>
    </message>
    <message>
        <source>Follow system</source>
        <translation>跟随系统</translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation>外观</translation>
    </message>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>版本 %1</translation>
    </message>
    <message>
        <source>An independent image and video viewer.
Made for everyday browsing.</source>
        <translation>独立的图片与视频查看器。
为日常浏览而生。</translation>
    </message>
    <message>
        <source>Image browsing · Video playback · Image editing · Text extraction
Local viewing and text extraction work offline.</source>
        <translation>图片浏览 · 视频播放 · 图片编辑 · 文字提取
本地查看和文字提取可离线使用。</translation>
    </message>
    <message>
        <source>Test failed: %1</source>
        <translation>测试失败：%1</translation>
    </message>
    <message>
        <source>Viewer</source>
        <translation>查看器</translation>
    </message>
    <message>
        <source>Open files in new windows</source>
        <translation>在新窗口中打开文件</translation>
    </message>
    <message>
        <source>Keep existing viewers open when opening another file or folder.</source>
        <translation>打开其他文件或文件夹时保留已打开的查看器。</translation>
    </message>
    <message>
        <source>Customize the accent for selected tools, thumbnails and primary buttons. Changes apply immediately.</source>
        <translation>自定义选中工具、缩略图和主要按钮的强调色。更改立即生效。</translation>
    </message>
    <message>
        <source>Custom color…</source>
        <translation>自定义颜色…</translation>
    </message>
    <message>
        <source>Primary button preview</source>
        <translation>主要按钮预览</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>统计</translation>
    </message>
    <message>
        <source>Send startup statistics (system and version)</source>
        <translation>发送启动统计（系统和版本）</translation>
    </message>
    <message>
        <source>Reports system version, architecture and app version once per launch. You can turn it off at any time.</source>
        <translation>每次启动时报告一次系统版本、架构和应用版本。你可以随时关闭。</translation>
    </message>
    <message>
        <source>No update notes yet.</source>
        <translation>暂无更新说明。</translation>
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
        <translation>正在校验更新…</translation>
    </message>
    <message>
        <source>Restart to update</source>
        <translation>重启以更新</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>重启</translation>
    </message>
    <message>
        <source>Preparing update…</source>
        <translation>正在准备更新…</translation>
    </message>
    <message>
        <source>Preparing…</source>
        <translation>准备中…</translation>
    </message>
    <message>
        <source>Update failed</source>
        <translation>更新失败</translation>
    </message>
    <message>
        <source>Hide update button</source>
        <translation>隐藏更新按钮</translation>
    </message>
    <message>
        <source>Hide update button. Enable it again in Settings &gt; About.</source>
        <translation>隐藏更新按钮。可在“设置 &gt; 关于”中重新开启。</translation>
    </message>
    <message>
        <source>Downloaded. Restart to update.</source>
        <translation>已下载。重启以更新。</translation>
    </message>
    <message>
        <source>Wait for active tasks to finish, then retry update.</source>
        <translation>请等待当前任务完成后再重试更新。</translation>
    </message>
    <message>
        <source>Reopen file after update</source>
        <translation>更新后重新打开文件</translation>
    </message>
    <message>
        <source>AI reply refused: it names the same field twice in one JSON object.</source>
        <translation>已拒绝 AI 回复：同一个 JSON 对象中出现了两次相同的字段。</translation>
    </message>
    <message>
        <source>[Shortened for display: the first %1 of %2 characters are shown. “Copy all” copies the whole text.]</source>
        <translation>[为便于显示已截短：显示了 %2 个字符中的前 %1 个。“全部复制”会复制完整文本。]</translation>
    </message>
    <message>
        <source>Unable to open the image in the default application</source>
        <translation>无法在默认应用程序中打开图片</translation>
    </message>
    <message>
        <source>This file is open, but you do not have permission to list its folder.</source>
        <translation>此文件已打开，但你没有列出其所在文件夹的权限。</translation>
    </message>
    <message>
        <source>This JPEG uses 12-bit precision, which is not supported.</source>
        <translation>此 JPEG 使用 12 位精度，不受支持。</translation>
    </message>
    <message>
        <source>The image is still loading; nothing was copied</source>
        <translation>图片仍在加载，未复制任何内容</translation>
    </message>
    <message>
        <source>Translated images are saved as PNG: choose a name ending in .png</source>
        <translation>翻译后的图片以 PNG 格式保存：请选择以 .png 结尾的文件名</translation>
    </message>
    <message numerus="yes">
        <source>%1 bytes</source>
        <translation>
            <numerusform>%1 字节</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 byte</source>
        <translation>
            <numerusform>%1 字节</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Translating %n text region…</source>
        <translation>
            <numerusform>正在翻译 %n 个文字区域…</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Translating %n text regions…</source>
        <translation>
            <numerusform>正在翻译 %n 个文字区域…</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n character</source>
        <translation>
            <numerusform>%n 个字符</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n characters</source>
        <translation>
            <numerusform>%n 个字符</numerusform>
        </translation>
    </message>
    <message>
        <source>Original (%1)</source>
        <translation>原始文件 (%1)</translation>
    </message>
    <message>
        <source>Media (%1)</source>
        <translation>媒体文件 (%1)</translation>
    </message>
    <message>
        <source>More actions</source>
        <translation>更多操作</translation>
    </message>
    <message numerus="yes">
        <source>%n region kept unchanged: text layout or background repair unavailable.</source>
        <translation>
            <numerusform>%n 个区域保持原样：无法排版文字或修复背景。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n regions kept unchanged: text layout or background repair unavailable.</source>
        <translation>
            <numerusform>%n 个区域保持原样：无法排版文字或修复背景。</numerusform>
        </translation>
    </message>
    <message>
        <source>The paired live-photo video %1 will be renamed with it.</source>
        <translation>配对的实况照片视频 %1 会一起重命名。</translation>
    </message>
    <message>
        <source>Save image as</source>
        <translation>图片另存为</translation>
    </message>
    <message>
        <source>The original file was saved, without the rotation</source>
        <translation>已保存原始文件，未包含旋转</translation>
    </message>
    <message>
        <source>Save failed</source>
        <translation>保存失败</translation>
    </message>
    <message>
        <source>The full-size image could not be loaded; nothing was copied</source>
        <translation>无法加载原尺寸图片；未拷贝任何内容</translation>
    </message>
    <message>
        <source>You do not have permission to list this folder.</source>
        <translation>你没有列出此文件夹的权限。</translation>
    </message>
    <message>
        <source>Nothing was found at %1</source>
        <translation>找不到 %1</translation>
    </message>
    <message>
        <source>Could not move the file to the trash: %1</source>
        <translation>无法将文件移到废纸篓：%1</translation>
    </message>
    <message>
        <source>Nothing was moved to the trash: the paired live-photo video could not be moved (%1)</source>
        <translation>未移动任何文件到废纸篓：无法移动配对的实况照片视频（%1）</translation>
    </message>
    <message>
        <source>The photo is in the trash, but its paired live-photo video stayed in the folder (%1)</source>
        <translation>照片已在废纸篓中，但其配对的实况照片视频仍留在文件夹中（%1）</translation>
    </message>
    <message>
        <source>The folder was moved or removed</source>
        <translation>文件夹已被移动或删除</translation>
    </message>
    <message>
        <source>bad request</source>
        <translation>请求无效</translation>
    </message>
    <message>
        <source>not authorized</source>
        <translation>未授权</translation>
    </message>
    <message>
        <source>access denied</source>
        <translation>拒绝访问</translation>
    </message>
    <message>
        <source>not found</source>
        <translation>未找到</translation>
    </message>
    <message>
        <source>request timed out</source>
        <translation>请求超时</translation>
    </message>
    <message>
        <source>request too large</source>
        <translation>请求过大</translation>
    </message>
    <message>
        <source>too many requests</source>
        <translation>请求过多</translation>
    </message>
    <message>
        <source>internal server error</source>
        <translation>服务器内部错误</translation>
    </message>
    <message>
        <source>bad gateway</source>
        <translation>网关错误</translation>
    </message>
    <message>
        <source>service unavailable</source>
        <translation>服务不可用</translation>
    </message>
    <message>
        <source>gateway timed out</source>
        <translation>网关超时</translation>
    </message>
    <message>
        <source>HTTP %1 (%2)</source>
        <comment>%1 is the status number, %2 its name</comment>
        <translation>HTTP %1（%2）</translation>
    </message>
    <message>
        <source>Reading the system keyring…</source>
        <translation>正在读取系统密钥环…</translation>
    </message>
    <message>
        <source>Installs when every Orvex window is closed</source>
        <translation>关闭所有 Orvex 窗口后安装</translation>
    </message>
</context>
<context>
    <name>MediaExportController</name>
    <message>
        <source>Export current frame</source>
        <translation>导出当前帧</translation>
    </message>
    <message>
        <source>Export original video</source>
        <translation>导出原始视频</translation>
    </message>
    <message>
        <source>Keep the original video extension</source>
        <translation>请保留视频原来的扩展名</translation>
    </message>
    <message>
        <source>Exported: </source>
        <translation>已导出：</translation>
    </message>
    <message>
        <source>Export failed: </source>
        <translation>导出失败：</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>导出</translation>
    </message>
    <message>
        <source>Exporting…</source>
        <translation>正在导出…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Video (%1)</source>
        <translation>视频 (%1)</translation>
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
        <translation>实况照片配对已改变</translation>
    </message>
</context>
<context>
    <name>OcrCommandLine</name>
    <message>
        <source>PNG ancillary chunk runs past the end of the file</source>
        <translation>PNG 辅助数据块超出了文件末尾</translation>
    </message>
    <message>
        <source>PNG ancillary chunk is too large</source>
        <translation>PNG 辅助数据块过大</translation>
    </message>
    <message>
        <source>PNG has too many chunks</source>
        <translation>PNG 的数据块过多</translation>
    </message>
    <message>
        <source>image not found: %1</source>
        <translation>找不到图片：%1</translation>
    </message>
    <message>
        <source>failed to load image: %1 (%2)</source>
        <translation>无法载入图片：%1（%2）</translation>
    </message>
    <message>
        <source>failed to load image: %1</source>
        <translation>无法载入图片：%1</translation>
    </message>
    <message>
        <source>unknown engine: %1</source>
        <translation>未知的识别引擎：%1</translation>
    </message>
    <message>
        <source>failed to write output: %1 (it is the input image)</source>
        <translation>无法写入输出：%1（它就是输入的图片）</translation>
    </message>
    <message>
        <source>failed to write output: %1</source>
        <translation>无法写入输出：%1</translation>
    </message>
</context>
<context>
    <name>OcrErrorText</name>
    <message>
        <source>Could not load ONNX Runtime: %1</source>
        <translation>无法加载 ONNX Runtime：%1</translation>
    </message>
    <message>
        <source>the library file was not found</source>
        <translation>未找到库文件</translation>
    </message>
    <message>
        <source>%1 does not provide the required API version %2</source>
        <translation>%1 不提供所需的 API 版本 %2</translation>
    </message>
    <message>
        <source>Could not start ONNX Runtime: %1</source>
        <translation>初始化 ONNX Runtime 失败：%1</translation>
    </message>
    <message>
        <source>Text recognition failed: %1</source>
        <translation>文字识别失败：%1</translation>
    </message>
    <message>
        <source>Character list not found: %1</source>
        <translation>未找到字符表：%1</translation>
    </message>
    <message>
        <source>The character list charset.txt is empty</source>
        <translation>字符表 charset.txt 为空</translation>
    </message>
    <message>
        <source>Recognition model not found: %1</source>
        <translation>未找到识别模型：%1</translation>
    </message>
    <message>
        <source>The recognition model has no input or output</source>
        <translation>识别模型缺少输入或输出</translation>
    </message>
    <message>
        <source>There is no image to recognise</source>
        <translation>没有可识别的图片</translation>
    </message>
    <message>
        <source>The recognition model is not loaded</source>
        <translation>识别模型未加载</translation>
    </message>
    <message>
        <source>The recognition model&apos;s input shape is not supported</source>
        <translation>不支持识别模型的输入形状</translation>
    </message>
    <message>
        <source>The recognition model returned no result</source>
        <translation>识别模型没有返回结果</translation>
    </message>
    <message>
        <source>The recognition model&apos;s output shape is not supported</source>
        <translation>不支持识别模型的输出形状</translation>
    </message>
    <message>
        <source>The recognition model returned an empty result</source>
        <translation>识别模型返回了空结果</translation>
    </message>
    <message>
        <source>The recognition model does not match its character list</source>
        <translation>识别模型与其字符表不匹配</translation>
    </message>
    <message>
        <source>The character list does not match the recognition model: %1 / %2</source>
        <translation>字符表与识别模型不匹配：%1 / %2</translation>
    </message>
    <message>
        <source>The recognition model file is damaged: %1</source>
        <translation>识别模型文件已损坏：%1</translation>
    </message>
</context>
<context>
    <name>OverwriteReason</name>
    <message>
        <source>This file is no longer there.</source>
        <translation>此文件已不存在。</translation>
    </message>
    <message numerus="yes">
        <source>This file holds %n pages; the edited picture keeps only the first.</source>
        <translation>
            <numerusform>此文件有 %n 页；编辑后的图片只保留第一页。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>This file holds an animation of %n frame; the edited picture is a still picture.</source>
        <translation>
            <numerusform>此文件包含 %n 帧的动画；编辑后的图片是静态图片。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>This file holds an animation of %n frames; the edited picture is a still picture.</source>
        <translation>
            <numerusform>此文件包含 %n 帧的动画；编辑后的图片是静态图片。</numerusform>
        </translation>
    </message>
    <message>
        <source>This file stores CMYK ink values; the edited picture stores its colours as RGB.</source>
        <translation>此文件存储 CMYK 油墨值；编辑后的图片以 RGB 保存颜色。</translation>
    </message>
    <message>
        <source>This file&apos;s picture data is damaged: part of it could not be read and shows grey, and a save over it would lose it.</source>
        <translation>此文件的图片数据已损坏：部分内容无法读取并显示为灰色，覆盖保存会丢失这部分内容。</translation>
    </message>
    <message>
        <source>This file&apos;s format can be read but not written.</source>
        <translation>此文件的格式可以读取，但无法写入。</translation>
    </message>
    <message>
        <source>This file is read-only.</source>
        <translation>此文件为只读。</translation>
    </message>
    <message>
        <source>The folder holding this file is read-only.</source>
        <translation>此文件所在的文件夹为只读。</translation>
    </message>
</context>
<context>
    <name>QFileDialog</name>
    <message>
        <source>Files of type:</source>
        <translation>文件类型：</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>保存(&amp;S)</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>另存为</translation>
    </message>
    <message>
        <source>%1 File</source>
        <translation>%1 文件</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>所有文件 (*)</translation>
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
        <translation>无法将密钥保存到系统钥匙串，它只会保留到 Orvex 退出为止。</translation>
    </message>
    <message>
        <source>The key could not be read: the system keyring cannot be reached.</source>
        <translation>无法读取密钥：无法连接系统密钥环。</translation>
    </message>
    <message>
        <source>The key could not be read: the system keyring stayed locked.</source>
        <translation>无法读取密钥：系统密钥环仍处于锁定状态。</translation>
    </message>
    <message>
        <source>The key could not be read: the system keyring refused access.</source>
        <translation>无法读取密钥：系统密钥环拒绝了访问。</translation>
    </message>
    <message>
        <source>The key could not be read from the system keyring.</source>
        <translation>无法从系统密钥环读取密钥。</translation>
    </message>
    <message>
        <source>The key could not be saved: the system keyring cannot be reached. It is kept only until Orvex quits.</source>
        <translation>无法保存密钥：无法连接系统密钥环。它只会保留到 Orvex 退出为止。</translation>
    </message>
    <message>
        <source>The key could not be saved: the system keyring stayed locked. It is kept only until Orvex quits.</source>
        <translation>无法保存密钥：系统密钥环仍处于锁定状态。它只会保留到 Orvex 退出为止。</translation>
    </message>
    <message>
        <source>The key could not be saved: the system keyring refused access. It is kept only until Orvex quits.</source>
        <translation>无法保存密钥：系统密钥环拒绝了访问。它只会保留到 Orvex 退出为止。</translation>
    </message>
</context>
<context>
    <name>SettingsStore</name>
    <message>
        <source>its disk is read-only</source>
        <translation>所在磁盘为只读</translation>
    </message>
    <message>
        <source>its disk is full</source>
        <translation>所在磁盘已满</translation>
    </message>
    <message>
        <source>Settings cannot be saved</source>
        <translation>无法保存设置</translation>
    </message>
    <message>
        <source>a folder is in its place</source>
        <translation>该位置是一个文件夹</translation>
    </message>
    <message>
        <source>%1 is not a folder</source>
        <translation>%1 不是文件夹</translation>
    </message>
    <message>
        <source>the file could not be written</source>
        <translation>无法写入该文件</translation>
    </message>
    <message>
        <source>Orvex cannot save its settings in %1: %2. Changes made now are lost when Orvex quits.</source>
        <translation>Orvex 无法将设置保存到 %1：%2。现在所做的更改将在 Orvex 退出时丢失。</translation>
    </message>
    <message>
        <source>it or its folder is locked against changes</source>
        <translation>它或它所在的文件夹已被锁定，不可更改</translation>
    </message>
    <message>
        <source>there is no permission to change it or its folder</source>
        <translation>没有更改它或它所在文件夹的权限</translation>
    </message>
</context>
<context>
    <name>UpdateNotesDialog</name>
    <message>
        <source>Update history</source>
        <translation>更新历史</translation>
    </message>
    <message>
        <source>No update notes yet.</source>
        <translation>暂无更新说明。</translation>
    </message>
    <message>
        <source>Open release page</source>
        <translation>打开发布页面</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
</context>
<context>
    <name>UpdatePanel</name>
    <message>
        <source>Download manually</source>
        <translation>手动下载</translation>
    </message>
    <message>
        <source>Direct</source>
        <translation>直连</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>备用</translation>
    </message>
    <message>
        <source>Connection interrupted. Retry to resume the download.</source>
        <translation>连接中断。重试即可继续下载。</translation>
    </message>
    <message>
        <source>Not enough disk space. Free some space and retry.</source>
        <translation>磁盘空间不足。请释放空间后重试。</translation>
    </message>
    <message>
        <source>Update verification failed. Retry or download a fresh installer.</source>
        <translation>更新校验失败。请重试或下载全新的安装包。</translation>
    </message>
    <message>
        <source>Preparing the installer timed out. Your current version is unchanged. Please retry.</source>
        <translation>准备安装程序超时。当前版本未受影响，请重试。</translation>
    </message>
    <message>
        <source>The update was rolled back. Your previous version is safe. You can retry or download manually.</source>
        <translation>更新已回滚，之前的版本安然无恙。可重试或手动下载。</translation>
    </message>
    <message>
        <source>Could not write the update. Check disk space and application folder permissions, or download manually.</source>
        <translation>无法写入更新。请检查磁盘空间和应用程序文件夹权限，或手动下载。</translation>
    </message>
    <message>
        <source>Could not update Orvex. Please try again or download it manually.</source>
        <translation>无法更新 Orvex。请重试或手动下载。</translation>
    </message>
    <message>
        <source>The update could not finish. Your previous version backup is retained. Download the latest installer to repair the application.</source>
        <translation>更新未能完成，之前版本的备份已保留。请下载最新安装包以修复应用程序。</translation>
    </message>
    <message>
        <source>This update requires a newer system version.</source>
        <translation>此更新需要更新版本的系统。</translation>
    </message>
    <message>
        <source>Automatic updates are unavailable in this build.</source>
        <translation>此版本不支持自动更新。</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>检查更新</translation>
    </message>
    <message>
        <source>This copy was not installed by the Orvex installer, so it can only be updated manually.</source>
        <translation>此副本并非由 Orvex 安装程序安装，只能手动更新。</translation>
    </message>
    <message>
        <source>Checking for updates…</source>
        <translation>正在检查更新…</translation>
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
        <translation>%1 可用  ·  当前 %2</translation>
    </message>
    <message>
        <source>Download update</source>
        <translation>下载更新</translation>
    </message>
    <message>
        <source>Open download page</source>
        <translation>打开下载页面</translation>
    </message>
    <message>
        <source>Verifying update…</source>
        <translation>正在校验更新…</translation>
    </message>
    <message>
        <source>%1 downloaded. Quit to install without reopening, or restart to update now.</source>
        <translation>%1 已下载。退出即可安装而不重新打开，或立即重启以更新。</translation>
    </message>
    <message>
        <source>Restart to update</source>
        <translation>重启以更新</translation>
    </message>
    <message>
        <source>Preparing update. You can continue using this window…</source>
        <translation>正在准备更新，您可以继续使用此窗口…</translation>
    </message>
    <message>
        <source>Installing update…</source>
        <translation>正在安装更新…</translation>
    </message>
    <message>
        <source>Updated to Orvex %1.</source>
        <translation>已更新到 Orvex %1。</translation>
    </message>
    <message>
        <source>Update cancelled. The downloaded portion is kept for your next attempt.</source>
        <translation>更新已取消。已下载的部分会保留，供下次继续。</translation>
    </message>
    <message>
        <source>Resume update</source>
        <translation>继续更新</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>重试</translation>
    </message>
    <message>
        <source>Update history</source>
        <translation>更新历史</translation>
    </message>
    <message>
        <source>Download source</source>
        <translation>下载源</translation>
    </message>
    <message>
        <source>Applies to the next check or download. Downloaded packages are reused.</source>
        <translation>对下次检查或下载生效。已下载的安装包会被复用。</translation>
    </message>
    <message>
        <source>Automatically check for and download updates</source>
        <translation>自动检查并下载更新</translation>
    </message>
    <message>
        <source>Show Update in the title bar when a new version is available</source>
        <translation>有新版本时在标题栏显示“更新”</translation>
    </message>
    <message>
        <source>Downloading update… %1</source>
        <translation>正在下载更新… %1</translation>
    </message>
    <message>
        <source>Another open copy of Orvex is already working on this update. Install it from there, or quit that copy and retry here.</source>
        <translation>另一个已打开的 Orvex 正在处理此更新。请在那里安装，或退出那个 Orvex 后在此重试。</translation>
    </message>
    <message>
        <source>Another copy of Orvex is still open. Quit it, then choose Retry to install the update.</source>
        <translation>另一个 Orvex 仍处于打开状态。请先退出它，然后选择“重试”以安装更新。</translation>
    </message>
    <message>
        <source>The download server sent the update in a form that cannot be checked. Retry later or download it manually.</source>
        <translation>下载服务器以无法校验的形式发送了更新。请稍后重试或手动下载。</translation>
    </message>
    <message>
        <source>This update cannot be installed: its build number is not higher than that of the installed copy. Wait for a corrected release or download it manually.</source>
        <translation>无法安装此更新：其构建号不高于已安装副本的构建号。请等待修正后的版本，或手动下载。</translation>
    </message>
    <message>
        <source>This copy cannot update itself: its application folder can be written by other users. Remove their write access to that folder, or update Orvex manually.</source>
        <translation>此副本无法自行更新：其他用户可以写入它所在的应用程序文件夹。请取消其他用户对该文件夹的写入权限，或手动更新 Orvex。</translation>
    </message>
    <message>
        <source>The update server redirected to an insecure (http) address, so nothing was downloaded. Try again later or download the update manually.</source>
        <translation>更新服务器重定向到了不安全的 (http) 地址，因此未下载任何内容。请稍后重试，或手动下载更新。</translation>
    </message>
    <message>
        <source>The server answered with error %1. Retry later or download the update manually.</source>
        <translation>服务器返回错误 %1。请稍后重试，或手动下载更新。</translation>
    </message>
    <message>
        <source>The server cannot be reached. Check the internet connection, then retry.</source>
        <translation>无法连接服务器。请检查网络连接，然后重试。</translation>
    </message>
    <message>
        <source>The release information from the update server is unreadable. Retry later or download the update manually.</source>
        <translation>无法读取更新服务器上的版本信息。请稍后重试，或手动下载更新。</translation>
    </message>
    <message>
        <source>Orvex %1 is held back because its install was rolled back. Choose Check for updates to install it anyway.</source>
        <translation>Orvex %1 的安装已回滚，因此暂不自动安装。如仍要安装，请选择“检查更新”。</translation>
    </message>
    <message>
        <source>The update server did not answer in time. Retry later or download the update manually.</source>
        <translation>更新服务器未能及时响应。请稍后重试，或手动下载更新。</translation>
    </message>
    <message>
        <source>The update server&apos;s certificate is not trusted by this system, so nothing was downloaded. Retry later or download the update manually.</source>
        <translation>此系统不信任更新服务器的证书，因此未下载任何内容。请稍后重试，或手动下载更新。</translation>
    </message>
    <message>
        <source>The update server&apos;s answer is not release information (a network sign-in page, perhaps). Sign in to the network if needed, then retry.</source>
        <translation>更新服务器返回的不是版本信息（可能是网络登录页面）。如有需要请先登录网络，然后重试。</translation>
    </message>
    <message>
        <source>Another Orvex window is already installing %1. It installs when every Orvex window is closed.</source>
        <translation>另一个 Orvex 窗口正在安装 %1。关闭所有 Orvex 窗口后即会安装。</translation>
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
        <translation>上一个 · 左方向键</translation>
    </message>
    <message>
        <source>Next · Right</source>
        <translation>下一个 · 右方向键</translation>
    </message>
    <message>
        <source>Seek · Shift + Left / Right: 5 seconds</source>
        <translation>跳转 · Shift + 左 / 右方向键：5 秒</translation>
    </message>
    <message>
        <source>Cannot play this video. The file may be damaged or its codec is unsupported.</source>
        <translation>无法播放此视频。文件可能已损坏，或其编码格式不受支持。</translation>
    </message>
    <message>
        <source>Pause · Space</source>
        <translation>暂停 · 空格</translation>
    </message>
    <message>
        <source>Play / replay · Space</source>
        <translation>播放 / 重播 · 空格</translation>
    </message>
    <message>
        <source>Mute / unmute · M</source>
        <translation>静音 / 取消静音 · M</translation>
    </message>
    <message>
        <source>Exit fullscreen · Esc</source>
        <translation>退出全屏 · Esc</translation>
    </message>
    <message>
        <source>Fullscreen · F11 / double-click</source>
        <translation>全屏 · F11 / 双击</translation>
    </message>
    <message>
        <source>The file is empty</source>
        <translation>文件为空</translation>
    </message>
    <message>
        <source>This file has no picture (audio only)</source>
        <translation>此文件没有画面（仅音频）</translation>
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
