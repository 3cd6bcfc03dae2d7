<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>FileRename</name>
    <message>
        <source>File name cannot be empty</source>
        <translation>Der Dateiname darf nicht leer sein</translation>
    </message>
    <message>
        <source>File name cannot start or end with a space</source>
        <translation>Der Dateiname darf nicht mit einem Leerzeichen beginnen oder enden</translation>
    </message>
    <message>
        <source>Invalid file name</source>
        <translation>Ungültiger Dateiname</translation>
    </message>
    <message>
        <source>File name contains invalid characters</source>
        <translation>Der Dateiname enthält ungültige Zeichen</translation>
    </message>
    <message>
        <source>Source file does not exist</source>
        <translation>Die Quelldatei existiert nicht</translation>
    </message>
    <message>
        <source>The name is unchanged</source>
        <translation>Der Name ist unverändert</translation>
    </message>
    <message>
        <source>A file with that name already exists</source>
        <translation>Eine Datei mit diesem Namen existiert bereits</translation>
    </message>
    <message>
        <source>The paired video name already exists</source>
        <translation>Der Name für das zugehörige Video existiert bereits</translation>
    </message>
    <message>
        <source>Could not rename the file. Check permissions and whether it is in use.</source>
        <translation>Die Datei konnte nicht umbenannt werden. Prüfen Sie die Berechtigungen und ob sie gerade verwendet wird.</translation>
    </message>
    <message>
        <source>Could not rename the paired video. Check permissions and whether it is in use.</source>
        <translation>Das zugehörige Video konnte nicht umbenannt werden. Prüfen Sie die Berechtigungen und ob es gerade verwendet wird.</translation>
    </message>
    <message>
        <source>Could not rename the paired video, and the file could not get its former name back. It keeps its new name.</source>
        <translation>Das zugehörige Video konnte nicht umbenannt werden, und die Datei konnte ihren früheren Namen nicht zurückerhalten. Sie behält ihren neuen Namen.</translation>
    </message>
</context>
<context>
    <name>MacWindowChrome</name>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Look in:</source>
        <translation>Suchen in:</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Show:</source>
        <translation>Anzeigen:</translation>
    </message>
    <message>
        <source>Supported files</source>
        <translation>Unterstützte Dateien</translation>
    </message>
</context>
<context>
    <name>MediaExportController</name>
    <message>
        <source>Export current frame</source>
        <translation>Aktuelles Bild exportieren</translation>
    </message>
    <message>
        <source>Export original video</source>
        <translation>Originalvideo exportieren</translation>
    </message>
    <message>
        <source>Keep the original video extension</source>
        <translation>Behalte die ursprüngliche Dateiendung des Videos bei</translation>
    </message>
    <message>
        <source>Exported: </source>
        <translation>Exportiert: </translation>
    </message>
    <message>
        <source>Export failed: </source>
        <translation>Export fehlgeschlagen: </translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exportieren</translation>
    </message>
    <message>
        <source>Exporting…</source>
        <translation>Wird exportiert …</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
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
    <name>SecretStore</name>
    <message>
        <source>The key could not be saved in the system keyring. It is kept only until Orvex quits.</source>
        <translation>Der Schlüssel konnte nicht im Schlüsselbund des Systems gespeichert werden. Er bleibt nur erhalten, bis Orvex beendet wird.</translation>
    </message>
</context>
<context>
    <name>ViewerWelcomePage</name>
    <message>
        <source>Drop images, videos or a folder here to start browsing</source>
        <translation>Bilder, Videos oder einen Ordner hierher ziehen, um mit dem Ansehen zu beginnen</translation>
    </message>
    <message>
        <source>Open file or folder</source>
        <translation>Datei oder Ordner öffnen</translation>
    </message>
</context>
</TS>
