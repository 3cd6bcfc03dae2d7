<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AssociationActions</name>
    <message>
        <source>PNG image</source>
        <translation>PNG-Bild</translation>
    </message>
    <message>
        <source>JPEG image</source>
        <translation>JPEG-Bild</translation>
    </message>
    <message>
        <source>Bitmap image</source>
        <translation>Bitmap-Bild</translation>
    </message>
    <message>
        <source>GIF image</source>
        <translation>GIF-Bild</translation>
    </message>
    <message>
        <source>WebP image</source>
        <translation>WebP-Bild</translation>
    </message>
    <message>
        <source>TIFF image</source>
        <translation>TIFF-Bild</translation>
    </message>
    <message>
        <source>SVG vector image</source>
        <translation>SVG-Vektorgrafik</translation>
    </message>
    <message>
        <source>iPhone Live Photo</source>
        <translation>iPhone-Live-Foto</translation>
    </message>
    <message>
        <source>HEIC photo</source>
        <translation>HEIC-Foto</translation>
    </message>
    <message>
        <source>HEIF photo</source>
        <translation>HEIF-Foto</translation>
    </message>
    <message>
        <source>HIF photo</source>
        <translation>HIF-Foto</translation>
    </message>
    <message>
        <source>AVIF image</source>
        <translation>AVIF-Bild</translation>
    </message>
    <message>
        <source>MP4 video</source>
        <translation>MP4-Video</translation>
    </message>
    <message>
        <source>M4V video</source>
        <translation>M4V-Video</translation>
    </message>
    <message>
        <source>MOV video</source>
        <translation>MOV-Video</translation>
    </message>
    <message>
        <source>MKV video</source>
        <translation>MKV-Video</translation>
    </message>
    <message>
        <source>WebM video</source>
        <translation>WebM-Video</translation>
    </message>
    <message>
        <source>AVI video</source>
        <translation>AVI-Video</translation>
    </message>
    <message>
        <source>WMV video</source>
        <translation>WMV-Video</translation>
    </message>
    <message>
        <source>Not applied</source>
        <translation>Nicht übernommen</translation>
    </message>
    <message>
        <source>Use system settings</source>
        <translation>Systemeinstellungen verwenden</translation>
    </message>
    <message>
        <source>Setting failed</source>
        <translation>Festlegen fehlgeschlagen</translation>
    </message>
    <message>
        <source>Run the packaged Orvex.app from Applications to configure file associations.</source>
        <translation>Starten Sie die gepackte Orvex.app aus „Programme“, um Dateizuordnungen festzulegen.</translation>
    </message>
    <message>
        <source>macOS did not apply the change; this format is still opened by %1. You can change it in Finder → Get Info → Open with → Change All.</source>
        <translation>macOS hat die Änderung nicht übernommen; dieses Format wird weiterhin mit %1 geöffnet. Sie können es im Finder unter Informationen → Öffnen mit → Alle ändern anpassen.</translation>
    </message>
    <message>
        <source>macOS did not apply the change. You can change it in Finder → Get Info → Open with → Change All.</source>
        <translation>macOS hat die Änderung nicht übernommen. Sie können es im Finder unter Informationen → Öffnen mit → Alle ändern anpassen.</translation>
    </message>
    <message>
        <source>Start Orvex from its program folder (Orvex.app) to configure file associations.</source>
        <translation>Starten Sie Orvex aus seinem Programmordner (Orvex.app), um Dateizuordnungen festzulegen.</translation>
    </message>
    <message>
        <source>The desktop did not apply the change; this format is still opened by %1. You can change it in your desktop&apos;s default applications settings or in the file manager&apos;s “Open With” dialog.</source>
        <translation>Die Arbeitsumgebung hat die Änderung nicht übernommen; dieses Format wird weiterhin mit %1 geöffnet. Sie können das in den Standardanwendungen Ihrer Arbeitsumgebung oder im Dialog „Öffnen mit“ der Dateiverwaltung ändern.</translation>
    </message>
    <message>
        <source>The desktop did not apply the change. You can change it in your desktop&apos;s default applications settings or in the file manager&apos;s “Open With” dialog.</source>
        <translation>Die Arbeitsumgebung hat die Änderung nicht übernommen. Sie können das in den Standardanwendungen Ihrer Arbeitsumgebung oder im Dialog „Öffnen mit“ der Dateiverwaltung ändern.</translation>
    </message>
    <message>
        <source>it is not a regular file but a named pipe, a socket or a device</source>
        <translation>sie ist keine gewöhnliche Datei, sondern eine benannte Pipe, ein Socket oder ein Gerät</translation>
    </message>
    <message>
        <source>it is too large to be a settings file</source>
        <translation>sie ist zu groß für eine Einstellungsdatei</translation>
    </message>
    <message>
        <source>another program keeps it locked</source>
        <translation>ein anderes Programm hält sie gesperrt</translation>
    </message>
    <message>
        <source>another program kept changing it</source>
        <translation>ein anderes Programm hat sie fortwährend geändert</translation>
    </message>
    <message>
        <source>it is a folder, not a file</source>
        <translation>sie ist ein Ordner, keine Datei</translation>
    </message>
    <message>
        <source>a file stands where its folder belongs</source>
        <translation>wo ihr Ordner sein sollte, liegt eine Datei</translation>
    </message>
    <message>
        <source>it or its folder is locked against changes (immutable)</source>
        <translation>sie oder ihr Ordner ist gegen Änderungen gesperrt (immutable)</translation>
    </message>
    <message>
        <source>you have no permission to change it or its folder</source>
        <translation>Sie haben keine Berechtigung, sie oder ihren Ordner zu ändern</translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation>der Datenträger ist voll</translation>
    </message>
    <message>
        <source>the disk is mounted read-only</source>
        <translation>der Datenträger ist schreibgeschützt eingehängt</translation>
    </message>
    <message>
        <source>The default applications could not be saved to %1: %2.</source>
        <translation>Die Standardanwendungen konnten nicht in %1 gespeichert werden: %2.</translation>
    </message>
</context>
<context>
    <name>ColorPickerDialog</name>
    <message>
        <source>Accent color</source>
        <translation>Akzentfarbe</translation>
    </message>
    <message>
        <source>Quick colors</source>
        <translation>Schnellfarben</translation>
    </message>
    <message>
        <source>Changes apply immediately</source>
        <translation>Änderungen werden sofort übernommen</translation>
    </message>
    <message>
        <source>Original</source>
        <translation>Original</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
</context>
<context>
    <name>DesktopFiles</name>
    <message>
        <source>the file is no longer there</source>
        <translation>die Datei ist nicht mehr vorhanden</translation>
    </message>
    <message>
        <source>the trash folder cannot be written</source>
        <translation>in den Papierkorb-Ordner kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>this drive has no trash folder that can be used</source>
        <translation>dieses Laufwerk hat keinen nutzbaren Papierkorb-Ordner</translation>
    </message>
    <message>
        <source>the file cannot be taken out of its folder; check the folder&apos;s permissions</source>
        <translation>die Datei kann nicht aus ihrem Ordner genommen werden; prüfen Sie die Berechtigungen des Ordners</translation>
    </message>
    <message>
        <source>the name is too long</source>
        <translation>der Name ist zu lang</translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation>der Datenträger ist voll</translation>
    </message>
    <message>
        <source>the trash already holds too many files with this name</source>
        <translation>der Papierkorb enthält bereits zu viele Dateien mit diesem Namen</translation>
    </message>
    <message>
        <source>the drive is read-only</source>
        <translation>das Laufwerk ist schreibgeschützt</translation>
    </message>
</context>
<context>
    <name>EditSaveDialog</name>
    <message>
        <source>Save your edits?</source>
        <translation>Änderungen speichern?</translation>
    </message>
    <message>
        <source>Overwrite the original image or save a separate copy.</source>
        <translation>Das Originalbild überschreiben oder eine separate Kopie speichern.</translation>
    </message>
    <message>
        <source>Discard changes</source>
        <translation>Änderungen verwerfen</translation>
    </message>
    <message>
        <source>Keep editing</source>
        <translation>Weiter bearbeiten</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>Überschreiben</translation>
    </message>
    <message>
        <source>This file was changed by another program since you began editing. Overwrite replaces that newer version.</source>
        <translation>Diese Datei wurde seit Beginn der Bearbeitung von einem anderen Programm geändert. Beim Überschreiben wird diese neuere Fassung ersetzt.</translation>
    </message>
    <message>
        <source>Overwrite newer file</source>
        <translation>Neuere Datei überschreiben</translation>
    </message>
    <message>
        <source>Save as</source>
        <translation>Speichern unter</translation>
    </message>
    <message>
        <source>%1 It cannot be overwritten: save a separate copy.</source>
        <extracomment>%1 is one sentence saying why the file cannot be overwritten.</extracomment>
        <translation>%1 Sie kann nicht überschrieben werden: Speichern Sie eine separate Kopie.</translation>
    </message>
    <message>
        <source>Overwrite leaves out: %1.</source>
        <extracomment>%1 lists what the saved file would not hold, as the message after a save names it.</extracomment>
        <translation>Beim Überschreiben fällt weg: %1.</translation>
    </message>
    <message>
        <source>%1 Use Save as.</source>
        <extracomment>%1 is one sentence saying why the file cannot be overwritten.</extracomment>
        <translation>%1 Verwenden Sie „Speichern unter“.</translation>
    </message>
</context>
<context>
    <name>FeedbackDialog</name>
    <message>
        <source>Problem report</source>
        <translation>Fehlerbericht</translation>
    </message>
    <message>
        <source>Feature suggestion</source>
        <translation>Funktionsvorschlag</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Sonstiges</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>Feedback</translation>
    </message>
    <message>
        <source>Tell us what could be better. Your feedback goes straight to the developer.</source>
        <translation>Sagen Sie uns, was besser sein könnte. Ihr Feedback geht direkt an den Entwickler.</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Art</translation>
    </message>
    <message>
        <source>Describe the problem or your suggestion...</source>
        <translation>Beschreiben Sie das Problem oder Ihren Vorschlag...</translation>
    </message>
    <message>
        <source>Contact (optional) - so we can reply to you</source>
        <translation>Kontakt (optional) - damit wir Ihnen antworten können</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Send feedback</source>
        <translation>Feedback senden</translation>
    </message>
    <message>
        <source>%1 / %2</source>
        <translation>%1 / %2</translation>
    </message>
    <message>
        <source>Sending...</source>
        <translation>Wird gesendet...</translation>
    </message>
    <message>
        <source>Please write a few words first.</source>
        <translation>Bitte schreiben Sie zuerst ein paar Worte.</translation>
    </message>
    <message>
        <source>Please keep it within %1 characters.</source>
        <translation>Bitte bleiben Sie unter %1 Zeichen.</translation>
    </message>
    <message>
        <source>Sending failed. Your text is kept as a draft on this device - please try again later.</source>
        <translation>Senden fehlgeschlagen. Ihr Text bleibt als Entwurf auf diesem Gerät erhalten - bitte versuchen Sie es später erneut.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Thank you - your feedback has been sent.</source>
        <translation>Danke - Ihr Feedback wurde gesendet.</translation>
    </message>
    <message>
        <source>This copy of Orvex has no feedback service configured, so feedback cannot be sent from it.</source>
        <translation>Diese Kopie von Orvex hat keinen Feedback-Dienst eingerichtet, daher kann von hier aus kein Feedback gesendet werden.</translation>
    </message>
    <message>
        <source>A contact can be at most %1 characters long; anything longer is cut off.</source>
        <translation>Eine Kontaktangabe darf höchstens %1 Zeichen lang sein; alles Weitere wird abgeschnitten.</translation>
    </message>
</context>
<context>
    <name>FileAssociationSettings</name>
    <message>
        <source>System managed</source>
        <translation>Vom System verwaltet</translation>
    </message>
    <message>
        <source>The system always keeps one default app for each format, so a whole section cannot be cleared. Use a row&apos;s “Change” to switch a format to another app.</source>
        <translation>Das System behält für jedes Format immer eine Standard-App, daher kann ein ganzer Abschnitt nicht geleert werden. Wechseln Sie ein Format über „Ändern“ in seiner Zeile zu einer anderen App.</translation>
    </message>
    <message>
        <source>Setting…</source>
        <translation>Wird festgelegt…</translation>
    </message>
    <message>
        <source>Updating default applications…</source>
        <translation>Standardanwendungen werden aktualisiert…</translation>
    </message>
    <message>
        <source>Could not update default applications.</source>
        <translation>Die Standardanwendungen konnten nicht aktualisiert werden.</translation>
    </message>
    <message>
        <source>The list has been refreshed after the “Open with” choice for %1.</source>
        <translation>Die Liste wurde nach der Auswahl „Öffnen mit“ für %1 aktualisiert.</translation>
    </message>
    <message>
        <source>No change was made for %1.</source>
        <translation>Für %1 wurde nichts geändert.</translation>
    </message>
    <message>
        <source>To change the app for %1, select a file in Finder → Get Info → Open with → Change All.</source>
        <translation>Um die App für %1 zu ändern, wählen Sie im Finder eine Datei → Informationen → Öffnen mit → Alle ändern.</translation>
    </message>
    <message>
        <source>The desktop did not accept the change. To change the app for %1, use your desktop&apos;s default applications settings or the file manager&apos;s “Open With” dialog.</source>
        <translation>Die Arbeitsumgebung hat die Änderung nicht angenommen. Um die App für %1 zu ändern, verwenden Sie die Standardanwendungen Ihrer Arbeitsumgebung oder den Dialog „Öffnen mit“ der Dateiverwaltung.</translation>
    </message>
    <message>
        <source>Cannot reveal the application.</source>
        <translation>Die Anwendung kann nicht angezeigt werden.</translation>
    </message>
    <message>
        <source>Change default app</source>
        <translation>Standard-App ändern</translation>
    </message>
    <message>
        <source>The system always keeps one default app for each format, so a default cannot be set to “none”. To change the app for %1, select a file in Finder → Get Info → Open with → Change All.</source>
        <translation>Das System behält für jedes Format immer eine Standard-App, daher kann sie nicht auf „keine“ gesetzt werden. Um die App für %1 zu ändern, wählen Sie im Finder eine Datei → Informationen → Öffnen mit → Alle ändern.</translation>
    </message>
    <message>
        <source>The system always keeps one default app for each format, so a default cannot be set to “none”. To change the app for %1, choose another one with “Open picker”, or use your desktop&apos;s default applications settings.</source>
        <translation>Das System behält für jedes Format immer eine Standard-App, daher kann sie nicht auf „keine“ gesetzt werden. Um die App für %1 zu ändern, wählen Sie über „Auswahl öffnen“ eine andere oder verwenden Sie die Standardanwendungen Ihrer Arbeitsumgebung.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Open picker</source>
        <translation>Auswahl öffnen</translation>
    </message>
    <message>
        <source>Choose the default application to open %1 files:</source>
        <translation>Standardanwendung für %1-Dateien wählen:</translation>
    </message>
    <message>
        <source>Choose other app…</source>
        <translation>Andere App wählen…</translation>
    </message>
    <message>
        <source>Set as default app</source>
        <translation>Als Standard-App festlegen</translation>
    </message>
    <message>
        <source>Choose Application</source>
        <translation>Anwendung wählen</translation>
    </message>
    <message>
        <source>Current default</source>
        <translation>Aktueller Standard</translation>
    </message>
    <message>
        <source>File associations</source>
        <translation>Dateizuordnungen</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>Default application</source>
        <translation>Standardanwendung</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>Aktion</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Image formats (%1)</source>
        <translation>Bildformate (%1)</translation>
    </message>
    <message>
        <source>Video formats (%1)</source>
        <translation>Videoformate (%1)</translation>
    </message>
    <message>
        <source>A tick means Orvex is the current default for that format. Tick to set it right away. You can also select a file in Finder → Get Info → Open with → Change All. Only formats listed below are registered; video codecs depend on the system.</source>
        <translation>Ein Haken bedeutet, dass Orvex derzeit die Standard-App für dieses Format ist. Setzen Sie ihn, um das sofort festzulegen. Sie können auch im Finder eine Datei wählen → Informationen → Öffnen mit → Alle ändern. Nur die unten aufgeführten Formate werden registriert; Videocodecs hängen vom System ab.</translation>
    </message>
    <message>
        <source>Show application in Finder</source>
        <translation>Anwendung im Finder zeigen</translation>
    </message>
    <message>
        <source>Run the packaged .app to configure associations. Install it in Applications first.</source>
        <translation>Starten Sie die gepackte .app, um Zuordnungen festzulegen. Installieren Sie sie zuerst unter „Programme“.</translation>
    </message>
    <message>
        <source>A tick means Orvex is the current default for that format. Tick to set it right away. You can also choose the default in your desktop&apos;s default applications settings or in the file manager&apos;s “Open With” dialog. Only formats listed below are registered; video codecs depend on the system.</source>
        <translation>Ein Haken bedeutet, dass Orvex derzeit die Standard-App für dieses Format ist. Setzen Sie ihn, um das sofort festzulegen. Sie können den Standard auch in den Standardanwendungen Ihrer Arbeitsumgebung oder im Dialog „Öffnen mit“ der Dateiverwaltung wählen. Nur die unten aufgeführten Formate werden registriert; Videocodecs hängen vom System ab.</translation>
    </message>
    <message>
        <source>Show application in file manager</source>
        <translation>Anwendung in der Dateiverwaltung zeigen</translation>
    </message>
    <message>
        <source>Start Orvex from its program folder (Orvex.app) to configure associations.</source>
        <translation>Starten Sie Orvex aus seinem Programmordner (Orvex.app), um Zuordnungen festzulegen.</translation>
    </message>
    <message>
        <source>Change ›</source>
        <translation>Ändern ›</translation>
    </message>
    <message>
        <source>Open system default settings</source>
        <translation>Systemstandards öffnen</translation>
    </message>
    <message>
        <source>Change with “Open with”</source>
        <translation>Mit „Öffnen mit“ ändern</translation>
    </message>
    <message>
        <source>Welcome to Orvex</source>
        <translation>Willkommen bei Orvex</translation>
    </message>
    <message>
        <source>Installation complete. Use “Set as default app” to open images and videos with Orvex, or tick individual formats below. You can skip this and return to More → Settings → File associations later.</source>
        <translation>Installation abgeschlossen. Mit „Als Standard-App festlegen“ öffnen Sie Bilder und Videos mit Orvex, oder haken Sie unten einzelne Formate an. Sie können das überspringen und später unter Mehr → Einstellungen → Dateizuordnungen zurückkehren.</translation>
    </message>
    <message>
        <source>Drag Orvex.app into Applications first, then quit this copy and launch the installed app. File associations will be offered there; do not associate files with a copy on the disk image.</source>
        <translation>Ziehen Sie Orvex.app zuerst in „Programme“, beenden Sie dann diese Kopie und starten Sie die installierte App. Dort werden die Dateizuordnungen angeboten; verknüpfen Sie keine Dateien mit einer Kopie auf dem Disk-Image.</translation>
    </message>
    <message>
        <source>Move the Orvex.app program folder into the Applications folder of your home folder first, then quit this copy and start the moved one. File associations will be offered there; do not associate files with a copy on a removable disk or in a download folder.</source>
        <translation>Verschieben Sie den Programmordner Orvex.app zuerst in den Ordner „Applications“ Ihres Home-Ordners, beenden Sie dann diese Kopie und starten Sie die verschobene. Dort werden die Dateizuordnungen angeboten; verknüpfen Sie keine Dateien mit einer Kopie auf einem Wechseldatenträger oder im Download-Ordner.</translation>
    </message>
    <message numerus="yes">
        <source>Updated %n format.</source>
        <translation>
            <numerusform>%n Format aktualisiert.</numerusform>
            <numerusform>%n Formate aktualisiert.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Updated %n formats.</source>
        <translation>
            <numerusform>%n Format aktualisiert.</numerusform>
            <numerusform>%n Formate aktualisiert.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n did not take effect: %1</source>
        <translation>
            <numerusform>%n wurde nicht übernommen: %1</numerusform>
            <numerusform>%n wurden nicht übernommen: %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Default application updated for %n format.</source>
        <translation>
            <numerusform>Standardanwendung für %n Format aktualisiert.</numerusform>
            <numerusform>Standardanwendung für %n Formate aktualisiert.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Default application updated for %n formats.</source>
        <translation>
            <numerusform>Standardanwendung für %n Format aktualisiert.</numerusform>
            <numerusform>Standardanwendung für %n Formate aktualisiert.</numerusform>
        </translation>
    </message>
    <message>
        <source>No file manager answered. The application is in %1.</source>
        <translation>Kein Dateimanager hat geantwortet. Die Anwendung liegt in %1.</translation>
    </message>
    <message>
        <source>Orvex (other copy: %1)</source>
        <translation>Orvex (andere Kopie: %1)</translation>
    </message>
    <message>
        <source>No change was made.</source>
        <translation>Es wurde nichts geändert.</translation>
    </message>
    <message>
        <source>Open formats in this copy?</source>
        <translation>Formate mit dieser Kopie öffnen?</translation>
    </message>
    <message>
        <source>Formats set to Orvex now open in another copy of Orvex (%1). After this change, every format set to Orvex will open in this copy (%2) instead.</source>
        <translation>Formate, die Orvex zugeordnet sind, öffnen sich zurzeit in einer anderen Kopie von Orvex (%1). Nach dieser Änderung öffnet sich jedes Orvex zugeordnete Format stattdessen in dieser Kopie (%2).</translation>
    </message>
    <message>
        <source>Use this copy</source>
        <translation>Diese Kopie verwenden</translation>
    </message>
</context>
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
    <message>
        <source>File name is too long</source>
        <translation>Der Dateiname ist zu lang</translation>
    </message>
</context>
<context>
    <name>FirstRunAssociationDialog</name>
    <message>
        <source>Make Orvex your default image viewer</source>
        <translation>Orvex als Standard-Bildbetrachter verwenden</translation>
    </message>
    <message>
        <source>Ticked formats will open with Orvex when double-clicked; all are ticked by default. You can change this any time in Settings → File associations. This prompt appears only once.</source>
        <translation>Angehakte Formate öffnen sich per Doppelklick mit Orvex; anfangs sind alle angehakt. Sie können das jederzeit unter Einstellungen → Dateizuordnungen ändern. Dieser Hinweis erscheint nur einmal.</translation>
    </message>
    <message>
        <source>Image formats (%1)</source>
        <translation>Bildformate (%1)</translation>
    </message>
    <message>
        <source>Video formats (%1)</source>
        <translation>Videoformate (%1)</translation>
    </message>
    <message>
        <source>Unticked formats are left unchanged</source>
        <translation>Nicht angehakte Formate bleiben unverändert</translation>
    </message>
    <message>
        <source>Not now</source>
        <translation>Nicht jetzt</translation>
    </message>
    <message>
        <source>Set as default</source>
        <translation>Als Standard festlegen</translation>
    </message>
    <message>
        <source>Setup complete</source>
        <translation>Einrichtung abgeschlossen</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Open system settings</source>
        <translation>Systemeinstellungen öffnen</translation>
    </message>
    <message>
        <source>Select none</source>
        <translation>Keine auswählen</translation>
    </message>
    <message>
        <source>Signature format</source>
        <translation>Markenformat</translation>
    </message>
    <message>
        <source>Select all</source>
        <translation>Alle auswählen</translation>
    </message>
    <message>
        <source>Setting…</source>
        <translation>Wird festgelegt…</translation>
    </message>
    <message>
        <source>Setting defaults did not finish. Nothing was changed; you can try again later in Settings → File associations.</source>
        <translation>Das Festlegen der Standards wurde nicht abgeschlossen. Es wurde nichts geändert; Sie können es später unter Einstellungen → Dateizuordnungen erneut versuchen.</translation>
    </message>
    <message>
        <source>Run the packaged Orvex.app from Applications to configure file associations.</source>
        <translation>Starten Sie die gepackte Orvex.app aus „Programme“, um Dateizuordnungen festzulegen.</translation>
    </message>
    <message>
        <source>Start Orvex from its program folder (Orvex.app) to configure file associations.</source>
        <translation>Starten Sie Orvex aus seinem Programmordner (Orvex.app), um Dateizuordnungen festzulegen.</translation>
    </message>
    <message>
        <source>Of %1 formats, %2 now open with Orvex. The remaining %3 could not be updated automatically; you can change them in Settings → File associations or Finder → Get Info → Open with → Change All.</source>
        <translation>Von %1 Formaten öffnen sich jetzt %2 mit Orvex. Die übrigen %3 konnten nicht automatisch aktualisiert werden; Sie können sie unter Einstellungen → Dateizuordnungen oder im Finder → Informationen → Öffnen mit → Alle ändern ändern.</translation>
    </message>
    <message>
        <source>Set as default (%1)</source>
        <translation>Als Standard festgelegt (%1)</translation>
    </message>
    <message>
        <source>Not applied (%1)</source>
        <translation>Nicht übernommen (%1)</translation>
    </message>
    <message numerus="yes">
        <source>%n format now opens with Orvex when double-clicked.</source>
        <translation>
            <numerusform>%n Format öffnet sich jetzt per Doppelklick mit Orvex.</numerusform>
            <numerusform>Alle %n Formate öffnen sich jetzt per Doppelklick mit Orvex.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>All %n formats now open with Orvex when double-clicked.</source>
        <translation>
            <numerusform>%n Format öffnet sich jetzt per Doppelklick mit Orvex.</numerusform>
            <numerusform>Alle %n Formate öffnen sich jetzt per Doppelklick mit Orvex.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n format now opens with Orvex.</source>
        <translation>
            <numerusform>%n Format öffnet sich jetzt mit Orvex.</numerusform>
            <numerusform>%n Formate öffnen sich jetzt mit Orvex.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n formats now open with Orvex.</source>
        <translation>
            <numerusform>%n Format öffnet sich jetzt mit Orvex.</numerusform>
            <numerusform>%n Formate öffnen sich jetzt mit Orvex.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n format could not be updated automatically; you can change it in Settings → File associations or in your desktop&apos;s default applications settings.</source>
        <translation>
            <numerusform>%n Format konnte nicht automatisch aktualisiert werden; Sie können es unter Einstellungen → Dateizuordnungen oder in den Standardanwendungen Ihrer Arbeitsumgebung ändern.</numerusform>
            <numerusform>%n Formate konnten nicht automatisch aktualisiert werden; Sie können sie unter Einstellungen → Dateizuordnungen oder in den Standardanwendungen Ihrer Arbeitsumgebung ändern.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n formats could not be updated automatically; you can change them in Settings → File associations or in your desktop&apos;s default applications settings.</source>
        <translation>
            <numerusform>%n Format konnte nicht automatisch aktualisiert werden; Sie können es unter Einstellungen → Dateizuordnungen oder in den Standardanwendungen Ihrer Arbeitsumgebung ändern.</numerusform>
            <numerusform>%n Formate konnten nicht automatisch aktualisiert werden; Sie können sie unter Einstellungen → Dateizuordnungen oder in den Standardanwendungen Ihrer Arbeitsumgebung ändern.</numerusform>
        </translation>
    </message>
    <message>
        <source>Setup failed</source>
        <translation>Einrichtung fehlgeschlagen</translation>
    </message>
    <message>
        <source>Setup incomplete</source>
        <translation>Einrichtung unvollständig</translation>
    </message>
</context>
<context>
    <name>ImageEditorWidget</name>
    <message>
        <source>Save edited image as</source>
        <translation>Bearbeitetes Bild speichern unter</translation>
    </message>
    <message>
        <source>Save failed</source>
        <translation>Speichern fehlgeschlagen</translation>
    </message>
    <message>
        <source>Another program changed this file while it was being saved, so it was not overwritten. Your edits are still open.</source>
        <translation>Ein anderes Programm hat diese Datei während des Speicherns geändert, daher wurde sie nicht überschrieben. Ihre Bearbeitung ist weiterhin geöffnet.</translation>
    </message>
    <message>
        <source>Rectangle</source>
        <translation>Rechteck</translation>
    </message>
    <message>
        <source>Ellipse</source>
        <translation>Ellipse</translation>
    </message>
    <message>
        <source>Arrow</source>
        <translation>Pfeil</translation>
    </message>
    <message>
        <source>Pen</source>
        <translation>Stift</translation>
    </message>
    <message>
        <source>Mosaic</source>
        <translation>Mosaik</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>Crop</source>
        <translation>Zuschneiden</translation>
    </message>
    <message>
        <source>Copy edited image</source>
        <translation>Bearbeitetes Bild kopieren</translation>
    </message>
    <message>
        <source>Fit to window · Scroll to zoom, Space or middle button to pan</source>
        <translation>An Fenster anpassen · Scrollen zum Zoomen, Leertaste oder mittlere Maustaste zum Verschieben</translation>
    </message>
    <message>
        <source>Small</source>
        <translation>Klein</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>Mittel</translation>
    </message>
    <message>
        <source>Large</source>
        <translation>Groß</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Free</source>
        <translation>Frei</translation>
    </message>
    <message>
        <source>Original</source>
        <translation>Original</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Anwenden</translation>
    </message>
    <message>
        <source>Saving…</source>
        <translation>Wird gespeichert …</translation>
    </message>
    <message>
        <source>comment</source>
        <translation>Kommentar</translation>
    </message>
    <message>
        <source>Undo · %1</source>
        <comment>%1 is the undo key, such as Ctrl+Z</comment>
        <translation>Rückgängig · %1</translation>
    </message>
    <message>
        <source>colour profile</source>
        <translation>Farbprofil</translation>
    </message>
    <message>
        <source>text %1</source>
        <translation>Text %1</translation>
    </message>
    <message>
        <source>text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>Not kept, as this file type cannot hold it: %1.</source>
        <translation>Nicht übernommen, da dieser Dateityp es nicht aufnehmen kann: %1.</translation>
    </message>
    <message>
        <source>metadata</source>
        <translation>Metadaten</translation>
    </message>
    <message>
        <source>Not kept, as it is damaged: %1.</source>
        <translation>Nicht übernommen, da beschädigt: %1.</translation>
    </message>
    <message>
        <source>Colours are stored with 8 bits per channel; the original had 16.</source>
        <translation>Farben werden mit 8 Bit pro Kanal gespeichert; das Original hatte 16.</translation>
    </message>
    <message>
        <source>Image saved.</source>
        <translation>Bild gespeichert.</translation>
    </message>
    <message>
        <source>Photoshop resources</source>
        <translation>Photoshop-Ressourcen</translation>
    </message>
    <message>
        <source>extended XMP</source>
        <translation>erweitertes XMP</translation>
    </message>
    <message>
        <source>thumbnail</source>
        <translation>Vorschaubild</translation>
    </message>
    <message>
        <source>unedited picture</source>
        <translation>unbearbeitetes Bild</translation>
    </message>
    <message>
        <source>depth map</source>
        <translation>Tiefenkarte</translation>
    </message>
    <message>
        <source>Photoshop paths</source>
        <translation>Photoshop-Pfade</translation>
    </message>
    <message>
        <source>the regions cut away, such as named faces</source>
        <translation>die weggeschnittenen Bereiche, etwa benannte Gesichter</translation>
    </message>
    <message>
        <source>the panorama layout</source>
        <translation>die Panorama-Anordnung</translation>
    </message>
    <message>
        <source>the IPTC preview</source>
        <translation>die IPTC-Vorschau</translation>
    </message>
    <message>
        <source>the preview in the maker notes</source>
        <translation>die Vorschau in den Herstellerangaben</translation>
    </message>
    <message>
        <source>the pictures in the maker segments</source>
        <translation>die Bilder in den Hersteller-Segmenten</translation>
    </message>
    <message>
        <source>parts of the maker notes</source>
        <translation>Teile der Herstellerangaben</translation>
    </message>
    <message>
        <source>parts of the EXIF</source>
        <translation>Teile der EXIF-Daten</translation>
    </message>
    <message>
        <source>the keywords</source>
        <translation>die Stichwörter</translation>
    </message>
    <message>
        <source>the description</source>
        <translation>die Beschreibung</translation>
    </message>
    <message>
        <source>the title</source>
        <translation>der Titel</translation>
    </message>
    <message>
        <source>the user comment</source>
        <translation>der Benutzerkommentar</translation>
    </message>
    <message>
        <source>the comment</source>
        <translation>der Kommentar</translation>
    </message>
    <message>
        <source>the %1 field %2</source>
        <translation>das %1-Feld %2</translation>
    </message>
    <message>
        <source>the content credentials</source>
        <translation>die Inhaltsnachweise</translation>
    </message>
    <message>
        <source>another copy of the picture found in the file</source>
        <translation>eine weitere in der Datei gefundene Kopie des Bildes</translation>
    </message>
    <message>
        <source>Not kept, as the editor writes it only into JPEG and PNG files: %1.</source>
        <translation>Nicht übernommen, da der Editor es nur in JPEG- und PNG-Dateien schreibt: %1.</translation>
    </message>
    <message>
        <source>Left out, as it no longer matches the edited picture: %1.</source>
        <translation>Weggelassen, da es nicht mehr zum bearbeiteten Bild passt: %1.</translation>
    </message>
    <message>
        <source>Colours are stored as RGB, without the original&apos;s CMYK colour profile.</source>
        <translation>Farben werden als RGB gespeichert, ohne das CMYK-Farbprofil des Originals.</translation>
    </message>
    <message>
        <source>Colours are stored as RGB, without the original&apos;s colour profile.</source>
        <translation>Farben werden als RGB gespeichert, ohne das Farbprofil des Originals.</translation>
    </message>
    <message>
        <source>Not kept: page 2 of the TIFF; only the first page was saved.</source>
        <translation>Nicht übernommen: Seite 2 des TIFF; nur die erste Seite wurde gespeichert.</translation>
    </message>
    <message>
        <source>Not kept: pages 2–%1 of the TIFF; only the first page was saved.</source>
        <translation>Nicht übernommen: Seiten 2–%1 des TIFF; nur die erste Seite wurde gespeichert.</translation>
    </message>
    <message>
        <source>Not kept: the animation (%1 frames); the first frame was saved.</source>
        <translation>Nicht übernommen: die Animation (%1 Bilder); das erste Bild wurde gespeichert.</translation>
    </message>
    <message>
        <source>Not kept: the CMYK ink values and the CMYK colour profile; colours are stored as RGB.</source>
        <translation>Nicht übernommen: die CMYK-Druckfarbenwerte und das CMYK-Farbprofil; Farben werden als RGB gespeichert.</translation>
    </message>
    <message>
        <source>Not kept: the CMYK ink values; colours are stored as RGB.</source>
        <translation>Nicht übernommen: die CMYK-Druckfarbenwerte; Farben werden als RGB gespeichert.</translation>
    </message>
    <message>
        <source>Not kept, as the file system refused them: the file&apos;s attributes %1.</source>
        <translation>Nicht übernommen, da das Dateisystem sie abgelehnt hat: die Dateiattribute %1.</translation>
    </message>
    <message>
        <source>Not kept: the file&apos;s group %1; the file now belongs to your own group.</source>
        <translation>Nicht übernommen: die Gruppe %1 der Datei; die Datei gehört jetzt Ihrer eigenen Gruppe.</translation>
    </message>
    <message>
        <source>This name now leads to another file, so nothing was written. Your edits are still open.</source>
        <translation>Dieser Name führt jetzt zu einer anderen Datei, daher wurde nichts geschrieben. Ihre Bearbeitungen sind weiterhin geöffnet.</translation>
    </message>
    <message>
        <source>maker segments</source>
        <translation>Hersteller-Segmente</translation>
    </message>
    <message>
        <source>the second picture stored after the photo (an HDR gain map)</source>
        <translation>das hinter dem Foto gespeicherte zweite Bild (eine HDR-Gain-Map)</translation>
    </message>
    <message>
        <source>the second picture stored after the photo</source>
        <translation>das hinter dem Foto gespeicherte zweite Bild</translation>
    </message>
    <message>
        <source>the pictures stored after the photo that its index does not list</source>
        <translation>die hinter dem Foto gespeicherten Bilder, die sein Index nicht aufführt</translation>
    </message>
    <message>
        <source>the pictures in the maker&apos;s data stored after the photo</source>
        <translation>die Bilder in den hinter dem Foto gespeicherten Herstellerdaten</translation>
    </message>
    <message>
        <source>the video stored after the photo</source>
        <translation>das hinter dem Foto gespeicherte Video</translation>
    </message>
    <message>
        <source>the data stored after the picture</source>
        <translation>die hinter dem Bild gespeicherten Daten</translation>
    </message>
    <message>
        <source>Not kept: %1.</source>
        <translation>Nicht übernommen: %1.</translation>
    </message>
    <message>
        <source>%1 Save the edit under another name.</source>
        <extracomment>%1 is one sentence saying why the file cannot be replaced.</extracomment>
        <translation>%1 Speichern Sie die Bearbeitung unter einem anderen Namen.</translation>
    </message>
    <message>
        <source>the second EXIF block</source>
        <translation>der zweite EXIF-Block</translation>
    </message>
    <message>
        <source>the XMP&apos;s description of what is stored after the photo</source>
        <translation>die XMP-Beschreibung dessen, was hinter dem Foto gespeichert ist</translation>
    </message>
    <message>
        <source>Not kept, as a file holds only one EXIF block: %1.</source>
        <translation>Nicht übernommen, da eine Datei nur einen EXIF-Block enthält: %1.</translation>
    </message>
    <message>
        <source>Not kept, as the file does not hold what it describes: %1.</source>
        <translation>Nicht übernommen, da die Datei nicht enthält, was sie beschreibt: %1.</translation>
    </message>
    <message>
        <source>Left out, as it held a picture: %1.</source>
        <extracomment>%1 lists text fields of the photo&apos;s metadata (its keywords, its description) that went whole or in part.</extracomment>
        <translation>Weggelassen, da es ein Bild enthielt: %1.</translation>
    </message>
</context>
<context>
    <name>ImagePreviewLabel</name>
    <message>
        <source>Loading image</source>
        <translation>Bild wird geladen</translation>
    </message>
    <message>
        <source>Show in folder</source>
        <translation>Im Ordner zeigen</translation>
    </message>
    <message>
        <source>Copy selected text</source>
        <translation>Ausgewählten Text kopieren</translation>
    </message>
    <message>
        <source>Copy all text</source>
        <translation>Gesamten Text kopieren</translation>
    </message>
    <message>
        <source>Save image as…</source>
        <translation>Bild speichern unter…</translation>
    </message>
    <message>
        <source>Open in Preview</source>
        <translation>In Vorschau öffnen</translation>
    </message>
    <message>
        <source>Open containing folder</source>
        <translation>Enthaltenden Ordner öffnen</translation>
    </message>
    <message>
        <source>Copy image</source>
        <translation>Bild kopieren</translation>
    </message>
    <message>
        <source>Fit to window</source>
        <translation>An Fenster anpassen</translation>
    </message>
    <message>
        <source>Actual size</source>
        <translation>Originalgröße</translation>
    </message>
    <message>
        <source>Rotate left</source>
        <translation>Nach links drehen</translation>
    </message>
    <message>
        <source>Rotate right</source>
        <translation>Nach rechts drehen</translation>
    </message>
    <message>
        <source>Open an image or folder, or drop an image here to view</source>
        <translation>Öffnen Sie ein Bild oder einen Ordner, oder ziehen Sie ein Bild hierher, um es anzuzeigen</translation>
    </message>
    <message>
        <source>Play animation</source>
        <translation>Animation abspielen</translation>
    </message>
    <message>
        <source>Pause animation</source>
        <translation>Animation anhalten</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Save as</source>
        <translation>Speichern unter</translation>
    </message>
    <message>
        <source>Export current frame</source>
        <translation>Aktuelles Einzelbild exportieren</translation>
    </message>
    <message>
        <source>Export original video</source>
        <translation>Originalvideo exportieren</translation>
    </message>
    <message>
        <source>Image information</source>
        <translation>Bildinformationen</translation>
    </message>
    <message>
        <source>Extract text</source>
        <translation>Text extrahieren</translation>
    </message>
    <message>
        <source>Translate</source>
        <translation>Übersetzen</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Umbenennen</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Open in default application</source>
        <translation>In Standardanwendung öffnen</translation>
    </message>
</context>
<context>
    <name>ImageTranslation</name>
    <message>
        <source>Cancelled</source>
        <translation>Abgebrochen</translation>
    </message>
    <message>
        <source>Missing source image</source>
        <translation>Quellbild fehlt</translation>
    </message>
    <message>
        <source>Insufficient memory</source>
        <translation>Nicht genügend Arbeitsspeicher</translation>
    </message>
    <message>
        <source>Expected JSON with a regions array</source>
        <translation>JSON mit einer „regions“-Liste erwartet</translation>
    </message>
    <message>
        <source>Invalid translated text</source>
        <translation>Ungültiger übersetzter Text</translation>
    </message>
    <message>
        <source>Translation too large</source>
        <translation>Übersetzung zu groß</translation>
    </message>
    <message>
        <source>Invalid OCR region ID</source>
        <translation>Ungültige Kennung eines OCR-Bereichs</translation>
    </message>
    <message>
        <source>Duplicate OCR region ID</source>
        <translation>Doppelte Kennung eines OCR-Bereichs</translation>
    </message>
    <message>
        <source>Missing region box</source>
        <translation>Bereichsrahmen fehlt</translation>
    </message>
    <message>
        <source>Invalid region box</source>
        <translation>Ungültiger Bereichsrahmen</translation>
    </message>
    <message>
        <source>Region box outside image</source>
        <translation>Bereichsrahmen außerhalb des Bildes</translation>
    </message>
    <message>
        <source>Region too small</source>
        <translation>Bereich zu klein</translation>
    </message>
    <message>
        <source>No translatable regions</source>
        <translation>Keine übersetzbaren Bereiche</translation>
    </message>
</context>
<context>
    <name>ImageViewerToolBar</name>
    <message>
        <source>Open folder</source>
        <translation>Ordner öffnen</translation>
    </message>
    <message>
        <source>Open file or folder</source>
        <translation>Datei oder Ordner öffnen</translation>
    </message>
    <message>
        <source>Previous image</source>
        <translation>Vorheriges Bild</translation>
    </message>
    <message>
        <source>Next image</source>
        <translation>Nächstes Bild</translation>
    </message>
    <message>
        <source>Show/hide thumbnails</source>
        <translation>Miniaturen ein-/ausblenden</translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation>Verkleinern</translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation>Vergrößern</translation>
    </message>
    <message>
        <source>Actual size</source>
        <translation>Originalgröße</translation>
    </message>
    <message>
        <source>Rotate left</source>
        <translation>Nach links drehen</translation>
    </message>
    <message>
        <source>Rotate right</source>
        <translation>Nach rechts drehen</translation>
    </message>
    <message>
        <source>Extract text</source>
        <translation>Text erkennen</translation>
    </message>
    <message>
        <source>Copy recognized text</source>
        <translation>Erkannten Text kopieren</translation>
    </message>
    <message>
        <source>Edit image</source>
        <translation>Bild bearbeiten</translation>
    </message>
    <message>
        <source>Translate image</source>
        <translation>Bild übersetzen</translation>
    </message>
    <message>
        <source>Save image as</source>
        <translation>Bild speichern unter</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>More tools</source>
        <translation>Weitere Werkzeuge</translation>
    </message>
    <message>
        <source>Delete file</source>
        <translation>Datei löschen</translation>
    </message>
    <message>
        <source>Switch to 1:1</source>
        <translation>Auf 1:1 umschalten</translation>
    </message>
    <message>
        <source>Fit to window</source>
        <translation>An Fenster anpassen</translation>
    </message>
    <message>
        <source>Save video as</source>
        <translation>Video speichern unter</translation>
    </message>
</context>
<context>
    <name>ImageViewerWidget</name>
    <message>
        <source>No image opened</source>
        <translation>Kein Bild geöffnet</translation>
    </message>
    <message>
        <source>Previous image</source>
        <translation>Vorheriges Bild</translation>
    </message>
    <message>
        <source>Next image</source>
        <translation>Nächstes Bild</translation>
    </message>
    <message>
        <source>Pause · Space</source>
        <translation>Pause · Leertaste</translation>
    </message>
    <message>
        <source>Play / replay · Space</source>
        <translation>Abspielen / erneut abspielen · Leertaste</translation>
    </message>
    <message>
        <source>Previous frame</source>
        <translation>Vorheriges Einzelbild</translation>
    </message>
    <message>
        <source>Next frame</source>
        <translation>Nächstes Einzelbild</translation>
    </message>
    <message>
        <source>Drag to move · double-click to reset</source>
        <translation>Zum Verschieben ziehen · Doppelklick setzt zurück</translation>
    </message>
    <message>
        <source>Drag to choose a frame</source>
        <translation>Ziehen, um ein Einzelbild zu wählen</translation>
    </message>
    <message>
        <source>Frame %1</source>
        <translation>Einzelbild %1</translation>
    </message>
    <message numerus="yes">
        <source>OCR done: %n line</source>
        <translation>
            <numerusform>Texterkennung fertig: %n Zeile</numerusform>
            <numerusform>Texterkennung fertig: %n Zeilen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>OCR done: %n lines</source>
        <translation>
            <numerusform>Texterkennung fertig: %n Zeile</numerusform>
            <numerusform>Texterkennung fertig: %n Zeilen</numerusform>
        </translation>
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
    <name>MainWindow</name>
    <message>
        <source>This file is open, but macOS has not allowed browsing its folder.</source>
        <translation>Diese Datei ist geöffnet, aber macOS erlaubt nicht, ihren Ordner zu durchsuchen.</translation>
    </message>
    <message>
        <source>Select folder…</source>
        <translation>Ordner auswählen…</translation>
    </message>
    <message>
        <source>Already the first image</source>
        <translation>Bereits das erste Bild</translation>
    </message>
    <message>
        <source>Already the last image</source>
        <translation>Bereits das letzte Bild</translation>
    </message>
    <message>
        <source>Check for updates…</source>
        <translation>Nach Updates suchen…</translation>
    </message>
    <message>
        <source>Keep window on top</source>
        <translation>Fenster im Vordergrund halten</translation>
    </message>
    <message>
        <source>View original</source>
        <translation>Original anzeigen</translation>
    </message>
    <message>
        <source>View translation</source>
        <translation>Übersetzung anzeigen</translation>
    </message>
    <message>
        <source>Save translated image…</source>
        <translation>Übersetztes Bild speichern…</translation>
    </message>
    <message>
        <source>Translate image</source>
        <translation>Bild übersetzen</translation>
    </message>
    <message>
        <source>Copy all</source>
        <translation>Alles kopieren</translation>
    </message>
    <message>
        <source>No text yet</source>
        <translation>Noch kein Text</translation>
    </message>
    <message>
        <source>Recognize</source>
        <translation>Erkennen</translation>
    </message>
    <message>
        <source>Translate</source>
        <translation>Übersetzen</translation>
    </message>
    <message>
        <source>Local OCR text will appear here.</source>
        <translation>Der lokal erkannte Text erscheint hier.</translation>
    </message>
    <message>
        <source>Translate to generate an image with translated text in place.</source>
        <translation>Übersetzen erzeugt ein Bild mit dem übersetzten Text an Ort und Stelle.</translation>
    </message>
    <message>
        <source>Local extraction is offline. AI actions send the image and recognized text.</source>
        <translation>Die lokale Erkennung arbeitet offline. KI-Aktionen senden das Bild und den erkannten Text.</translation>
    </message>
    <message>
        <source>AI Polish</source>
        <translation>KI-Überarbeitung</translation>
    </message>
    <message>
        <source>AI Recognize</source>
        <translation>KI-Erkennung</translation>
    </message>
    <message>
        <source>Translate again</source>
        <translation>Erneut übersetzen</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Open image / video</source>
        <translation>Bild / Video öffnen</translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation>Ordner öffnen</translation>
    </message>
    <message>
        <source>Open file or folder</source>
        <translation>Datei oder Ordner öffnen</translation>
    </message>
    <message>
        <source>Open containing folder</source>
        <translation>Enthaltenden Ordner öffnen</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>Feedback</translation>
    </message>
    <message>
        <source>Open this folder</source>
        <translation>Diesen Ordner öffnen</translation>
    </message>
    <message>
        <source>Source file is incomplete. Available pixels are shown; missing data requires the original file.</source>
        <translation>Die Quelldatei ist unvollständig. Die verfügbaren Pixel werden angezeigt; für die fehlenden Daten wird die Originaldatei benötigt.</translation>
    </message>
    <message>
        <source>Incomplete source file. Save As preserves its original bytes.</source>
        <translation>Unvollständige Quelldatei. „Sichern unter“ bewahrt ihre ursprünglichen Bytes.</translation>
    </message>
    <message>
        <source>Source file is damaged. Part of its picture could not be read and is shown grey; edits can only be saved as a copy.</source>
        <translation>Die Quelldatei ist beschädigt. Ein Teil des Bildes konnte nicht gelesen werden und wird grau angezeigt; Bearbeitungen können nur als Kopie gesichert werden.</translation>
    </message>
    <message>
        <source>Damaged source file. Overwriting it would lose what could not be read.</source>
        <translation>Beschädigte Quelldatei. Beim Überschreiben ginge verloren, was nicht gelesen werden konnte.</translation>
    </message>
    <message>
        <source>No readable text found. For small or blurry text, try a close-up image or AI recognition.</source>
        <translation>Kein lesbarer Text gefunden. Bei kleinem oder unscharfem Text hilft eine Nahaufnahme oder die KI-Erkennung.</translation>
    </message>
    <message>
        <source>No images</source>
        <translation>Keine Bilder</translation>
    </message>
    <message>
        <source>This folder has no supported images or videos.</source>
        <translation>Dieser Ordner enthält keine unterstützten Bilder oder Videos.</translation>
    </message>
    <message>
        <source>Cannot open %1</source>
        <translation>%1 kann nicht geöffnet werden</translation>
    </message>
    <message>
        <source>OCR recognizing...</source>
        <translation>Texterkennung läuft...</translation>
    </message>
    <message>
        <source>OCR recognizing</source>
        <translation>Texterkennung läuft</translation>
    </message>
    <message>
        <source>Cached OCR failed</source>
        <translation>Gespeicherte Texterkennung fehlgeschlagen</translation>
    </message>
    <message>
        <source>OCR failed</source>
        <translation>Texterkennung fehlgeschlagen</translation>
    </message>
    <message>
        <source>Quorvelind engine is not bundled in this build.</source>
        <translation>Die Quorvelind-Engine ist in diesem Build nicht enthalten.</translation>
    </message>
    <message>
        <source>Could not create OCR engine: %1</source>
        <translation>Texterkennung konnte nicht gestartet werden: %1</translation>
    </message>
    <message>
        <source>Recognition failed</source>
        <translation>Erkennung fehlgeschlagen</translation>
    </message>
    <message>
        <source>Cached OCR</source>
        <translation>Gespeicherte Texterkennung</translation>
    </message>
    <message>
        <source>Recognition done</source>
        <translation>Erkennung abgeschlossen</translation>
    </message>
    <message>
        <source>%1: %2 lines</source>
        <translation>%1: %2 Zeilen</translation>
    </message>
    <message>
        <source>Result copied to clipboard</source>
        <translation>Ergebnis in die Zwischenablage kopiert</translation>
    </message>
    <message>
        <source>Text copied</source>
        <translation>Text kopiert</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>Language changes apply immediately and are saved for next launch.</source>
        <translation>Sprachänderungen gelten sofort und werden für den nächsten Start gespeichert.</translation>
    </message>
    <message>
        <source>Live Photos</source>
        <translation>Live Photos</translation>
    </message>
    <message>
        <source>Merge same-name photos and short videos</source>
        <translation>Gleichnamige Fotos und kurze Videos zusammenfassen</translation>
    </message>
    <message>
        <source>AI Service</source>
        <translation>KI-Dienst</translation>
    </message>
    <message>
        <source>Configure an OpenAI Chat Completions compatible vision service</source>
        <translation>Einen mit OpenAI Chat Completions kompatiblen Bilddienst einrichten</translation>
    </message>
    <message>
        <source>Text model</source>
        <translation>Textmodell</translation>
    </message>
    <message>
        <source>Vision model</source>
        <translation>Bildmodell</translation>
    </message>
    <message>
        <source>Translate to</source>
        <translation>Übersetzen in</translation>
    </message>
    <message>
        <source>Follow UI language</source>
        <translation>Sprache der Oberfläche</translation>
    </message>
    <message>
        <source>Chinese</source>
        <translation>Chinesisch</translation>
    </message>
    <message>
        <source>English</source>
        <translation>Englisch</translation>
    </message>
    <message>
        <source>Text model name</source>
        <translation>Name des Textmodells</translation>
    </message>
    <message>
        <source>Vision model name</source>
        <translation>Name des Bildmodells</translation>
    </message>
    <message>
        <source>AI polish, recognition, or translation sends the current image and local OCR text to the configured service.</source>
        <translation>KI-Überarbeitung, -Erkennung oder -Übersetzung senden das aktuelle Bild und den lokal erkannten Text an den eingerichteten Dienst.</translation>
    </message>
    <message>
        <source>You can test whether the current AI configuration works.</source>
        <translation>Sie können prüfen, ob die aktuelle KI-Einrichtung funktioniert.</translation>
    </message>
    <message>
        <source>Test</source>
        <translation>Testen</translation>
    </message>
    <message>
        <source>Please fill in API Key, Base URL, and at least one model name first.</source>
        <translation>Bitte zuerst API Key, Base URL und mindestens einen Modellnamen eintragen.</translation>
    </message>
    <message>
        <source>Testing connection: %1</source>
        <translation>Verbindung wird getestet: %1</translation>
    </message>
    <message>
        <source>Test passed: service returned a response. HTTP %1</source>
        <translation>Test bestanden: Der Dienst hat geantwortet. HTTP %1</translation>
    </message>
    <message>
        <source>Test failed: HTTP %1, empty response body.</source>
        <translation>Test fehlgeschlagen: HTTP %1, leere Antwort.</translation>
    </message>
    <message>
        <source>Test failed: HTTP %1, no text parsed. Response: %2</source>
        <translation>Test fehlgeschlagen: HTTP %1, kein Text gefunden. Antwort: %2</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Please configure API Key, Base URL, and Vision Model in Settings first.</source>
        <translation>Bitte zuerst in den Einstellungen API Key, Base URL und Bildmodell einrichten.</translation>
    </message>
    <message>
        <source>Could not encode the current image.</source>
        <translation>Das aktuelle Bild konnte nicht kodiert werden.</translation>
    </message>
    <message>
        <source>Processing...</source>
        <translation>Wird verarbeitet...</translation>
    </message>
    <message>
        <source>AI request failed: %1</source>
        <translation>KI-Anfrage fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>AI request failed: %1
%2</source>
        <translation>KI-Anfrage fehlgeschlagen: %1
%2</translation>
    </message>
    <message>
        <source>AI returned no text. HTTP %1, empty response body.</source>
        <translation>Die KI hat keinen Text geliefert. HTTP %1, leere Antwort.</translation>
    </message>
    <message>
        <source>AI returned no text. HTTP %1, response:
%2</source>
        <translation>Die KI hat keinen Text geliefert. HTTP %1, Antwort:
%2</translation>
    </message>
    <message>
        <source>Loading original image…</source>
        <translation>Originalbild wird geladen…</translation>
    </message>
    <message>
        <source>Editing source budget: 256 MiB (about 67 megapixels)</source>
        <translation>Obergrenze für das Bearbeiten: 256 MiB (etwa 67 Megapixel)</translation>
    </message>
    <message>
        <source>Edit · load the full-resolution original</source>
        <translation>Bearbeiten · lädt das Original in voller Auflösung</translation>
    </message>
    <message>
        <source>Clean up the existing local OCR text.</source>
        <translation>Den vorhandenen lokal erkannten Text bereinigen.</translation>
    </message>
    <message>
        <source>Select the folder containing this file</source>
        <translation>Ordner wählen, der diese Datei enthält</translation>
    </message>
    <message>
        <source>Elapsed: %1 s</source>
        <translation>Vergangen: %1 s</translation>
    </message>
    <message>
        <source>The file no longer exists. It may have been moved or deleted.</source>
        <translation>Die Datei existiert nicht mehr. Sie wurde möglicherweise verschoben oder gelöscht.</translation>
    </message>
    <message>
        <source>The file is empty (0 bytes).</source>
        <translation>Die Datei ist leer (0 Byte).</translation>
    </message>
    <message>
        <source>The file cannot be read. Check its permissions or whether another app is using it.</source>
        <translation>Die Datei kann nicht gelesen werden. Prüfen Sie die Berechtigungen oder ob eine andere App sie verwendet.</translation>
    </message>
    <message>
        <source>no extension</source>
        <translation>keine Endung</translation>
    </message>
    <message>
        <source>The extension is %1, but the content is actually %2.</source>
        <translation>Die Endung ist %1, der Inhalt ist aber tatsächlich %2.</translation>
    </message>
    <message>
        <source>The image is too large to decode.</source>
        <translation>Das Bild ist zu groß zum Dekodieren.</translation>
    </message>
    <message>
        <source>The file may be damaged or incomplete.</source>
        <translation>Die Datei ist möglicherweise beschädigt oder unvollständig.</translation>
    </message>
    <message>
        <source>This image uses a format or feature that is not supported.</source>
        <translation>Dieses Bild verwendet ein Format oder eine Funktion, die nicht unterstützt wird.</translation>
    </message>
    <message>
        <source>The decoder for this image format is unavailable.</source>
        <translation>Der Decoder für dieses Bildformat ist nicht verfügbar.</translation>
    </message>
    <message>
        <source>The content is not a recognized image. The file may not be an image, or it is damaged.</source>
        <translation>Der Inhalt ist kein erkanntes Bild. Die Datei ist möglicherweise kein Bild oder beschädigt.</translation>
    </message>
    <message>
        <source>Test failed: HTTPS requires OpenSSL next to the executable (libssl/libcrypto). Raw error: %1</source>
        <translation>Test fehlgeschlagen: HTTPS benötigt OpenSSL neben der Programmdatei (libssl/libcrypto). Ursprünglicher Fehler: %1</translation>
    </message>
    <message>
        <source>Test failed: could not connect to %1. Check the Base URL host and port, and make sure the local API service is running. Raw error: %2</source>
        <translation>Test fehlgeschlagen: Verbindung zu %1 nicht möglich. Prüfen Sie Host und Port der Base URL und ob der lokale API-Dienst läuft. Ursprünglicher Fehler: %2</translation>
    </message>
    <message>
        <source> Current port is 1445; if you are using the local reverse-proxy service shown in the screenshot, change it to 1455.</source>
        <translation> Der aktuelle Port ist 1445; wenn Sie den lokalen Reverse-Proxy-Dienst aus dem Bildschirmfoto verwenden, ändern Sie ihn auf 1455.</translation>
    </message>
    <message>
        <source>Test failed: service host %1 was not found. Check the Base URL. Raw error: %2</source>
        <translation>Test fehlgeschlagen: Der Diensthost %1 wurde nicht gefunden. Prüfen Sie die Base URL. Ursprünglicher Fehler: %2</translation>
    </message>
    <message>
        <source>Test failed: request to %1 timed out or was canceled. Make sure the local API service is available. Raw error: %2</source>
        <translation>Test fehlgeschlagen: Die Anfrage an %1 hat das Zeitlimit überschritten oder wurde abgebrochen. Prüfen Sie, ob der lokale API-Dienst erreichbar ist. Ursprünglicher Fehler: %2</translation>
    </message>
    <message>
        <source>Test failed: TLS handshake with %1 failed. Check the certificate chain and that OpenSSL 1.1 is bundled. Raw error: %2</source>
        <translation>Test fehlgeschlagen: TLS-Handshake mit %1 fehlgeschlagen. Prüfen Sie die Zertifikatskette und ob OpenSSL 1.1 mitgeliefert wird. Ursprünglicher Fehler: %2</translation>
    </message>
    <message>
        <source>Test failed: %1; request URL: %2</source>
        <translation>Test fehlgeschlagen: %1; Anfrage-URL: %2</translation>
    </message>
    <message>
        <source>Test failed: %1; %2; request URL: %3</source>
        <translation>Test fehlgeschlagen: %1; %2; Anfrage-URL: %3</translation>
    </message>
    <message>
        <source>Not sent: the API key would travel unencrypted to %1. Use an https:// Base URL.</source>
        <translation>Nicht gesendet: Der API-Schlüssel würde unverschlüsselt an %1 gehen. Verwenden Sie eine https://-Base-URL.</translation>
    </message>
    <message>
        <source>AI reply larger than 16 MiB</source>
        <translation>KI-Antwort größer als 16 MiB</translation>
    </message>
    <message>
        <source>Editing supports up to 256 MiB of source pixels (about 67 megapixels)</source>
        <translation>Bearbeiten unterstützt bis zu 256 MiB Quellpixel (etwa 67 Megapixel)</translation>
    </message>
    <message>
        <source>Loading original image for editing…</source>
        <translation>Originalbild wird zum Bearbeiten geladen…</translation>
    </message>
    <message>
        <source>Unable to load a complete original image for editing</source>
        <translation>Ein vollständiges Originalbild konnte nicht zum Bearbeiten geladen werden</translation>
    </message>
    <message>
        <source>Processing</source>
        <translation>Wird verarbeitet</translation>
    </message>
    <message>
        <source>Cannot play animation: </source>
        <translation>Animation kann nicht abgespielt werden: </translation>
    </message>
    <message>
        <source>Cannot prepare motion-photo playback</source>
        <translation>Wiedergabe des Bewegungsfotos kann nicht vorbereitet werden</translation>
    </message>
    <message>
        <source>Cannot prepare motion photo: </source>
        <translation>Bewegungsfoto kann nicht vorbereitet werden: </translation>
    </message>
    <message>
        <source>Source file changed</source>
        <translation>Quelldatei wurde geändert</translation>
    </message>
    <message>
        <source>Cannot play this motion photo</source>
        <translation>Dieses Bewegungsfoto kann nicht abgespielt werden</translation>
    </message>
    <message>
        <source>Motion-photo playback failed: </source>
        <translation>Wiedergabe des Bewegungsfotos fehlgeschlagen: </translation>
    </message>
    <message>
        <source>Live</source>
        <translation>Live</translation>
    </message>
    <message>
        <source>Live photo</source>
        <translation>Live Photo</translation>
    </message>
    <message>
        <source>Return to photo · Esc (Space to pause / resume)</source>
        <translation>Zurück zum Foto · Esc (Leertaste: Pause / Fortsetzen)</translation>
    </message>
    <message>
        <source>Play live photo · Space</source>
        <translation>Live Photo abspielen · Leertaste</translation>
    </message>
    <message>
        <source>Extracting text regions locally…</source>
        <translation>Textbereiche werden lokal erkannt…</translation>
    </message>
    <message>
        <source>Waiting for the vision service to locate and translate text…</source>
        <translation>Warten, bis der Bilddienst den Text findet und übersetzt…</translation>
    </message>
    <message>
        <source>Translation received; building the image…</source>
        <translation>Übersetzung erhalten; das Bild wird erstellt…</translation>
    </message>
    <message>
        <source>Service: %1 s · Image rendering: %2 s</source>
        <translation>Dienst: %1 s · Bildaufbau: %2 s</translation>
    </message>
    <message>
        <source>Unable to build the translated image: %1. Try again or check the vision model.</source>
        <translation>Das übersetzte Bild kann nicht erstellt werden: %1. Versuchen Sie es erneut oder prüfen Sie das Bildmodell.</translation>
    </message>
    <message>
        <source>Translated image ready</source>
        <translation>Übersetztes Bild fertig</translation>
    </message>
    <message>
        <source>Save translated image</source>
        <translation>Übersetztes Bild speichern</translation>
    </message>
    <message>
        <source>Choose another path to keep the original</source>
        <translation>Wählen Sie einen anderen Pfad, um das Original zu behalten</translation>
    </message>
    <message>
        <source>Translated image saved</source>
        <translation>Übersetztes Bild gespeichert</translation>
    </message>
    <message>
        <source>Unable to save translated image</source>
        <translation>Übersetztes Bild kann nicht gespeichert werden</translation>
    </message>
    <message>
        <source>ICC color profile</source>
        <translation>ICC-Farbprofil</translation>
    </message>
    <message>
        <source>Location</source>
        <translation>Speicherort</translation>
    </message>
    <message>
        <source>File size</source>
        <translation>Dateigröße</translation>
    </message>
    <message>
        <source>Aspect ratio</source>
        <translation>Seitenverhältnis</translation>
    </message>
    <message>
        <source>Transparency</source>
        <translation>Transparenz</translation>
    </message>
    <message>
        <source>Supported</source>
        <translation>Unterstützt</translation>
    </message>
    <message>
        <source>Opaque</source>
        <translation>Deckend</translation>
    </message>
    <message>
        <source>Display color space</source>
        <translation>Anzeige-Farbraum</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Geändert</translation>
    </message>
    <message>
        <source>Shooting parameters</source>
        <translation>Aufnahmedaten</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>Kamera</translation>
    </message>
    <message>
        <source>Lens</source>
        <translation>Objektiv</translation>
    </message>
    <message>
        <source>Focal length</source>
        <translation>Brennweite</translation>
    </message>
    <message>
        <source>Aperture</source>
        <translation>Blende</translation>
    </message>
    <message>
        <source>Shutter speed</source>
        <translation>Belichtungszeit</translation>
    </message>
    <message>
        <source>ISO</source>
        <translation>ISO</translation>
    </message>
    <message>
        <source>Date taken</source>
        <translation>Aufnahmedatum</translation>
    </message>
    <message>
        <source>Paired by file name: %1</source>
        <translation>Über den Dateinamen verknüpft: %1</translation>
    </message>
    <message>
        <source>Paired by ContentIdentifier: %1</source>
        <translation>Über ContentIdentifier verknüpft: %1</translation>
    </message>
    <message>
        <source>Live Photo</source>
        <translation>Live Photo</translation>
    </message>
    <message>
        <source>Delete file</source>
        <translation>Datei löschen</translation>
    </message>
    <message>
        <source>Move %1 to the trash? It can be restored from the trash.</source>
        <translation>%1 in den Papierkorb verschieben? Die Datei kann aus dem Papierkorb wiederhergestellt werden.</translation>
    </message>
    <message>
        <source>The paired live-photo video %1 will also be moved to the trash.</source>
        <translation>Das verknüpfte Live-Photo-Video %1 wird ebenfalls in den Papierkorb verschoben.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Could not move the file to the trash</source>
        <translation>Die Datei konnte nicht in den Papierkorb verschoben werden</translation>
    </message>
    <message>
        <source>Rename file</source>
        <translation>Datei umbenennen</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Umbenennen</translation>
    </message>
    <message>
        <source>Change extension?</source>
        <translation>Dateiendung ändern?</translation>
    </message>
    <message>
        <source>Changing the file extension may make the file unusable. Continue?</source>
        <translation>Wenn Sie die Dateiendung ändern, ist die Datei möglicherweise nicht mehr verwendbar. Fortfahren?</translation>
    </message>
    <message>
        <source>No file is open</source>
        <translation>Keine Datei geöffnet</translation>
    </message>
    <message>
        <source>Save video as</source>
        <translation>Video speichern unter</translation>
    </message>
    <message>
        <source>Video saved</source>
        <translation>Video gespeichert</translation>
    </message>
    <message>
        <source>Cannot save video; choose a different path</source>
        <translation>Das Video kann nicht gespeichert werden. Wählen Sie einen anderen Pfad</translation>
    </message>
    <message>
        <source>Image saved</source>
        <translation>Bild gespeichert</translation>
    </message>
    <message>
        <source>Save original file as</source>
        <translation>Originaldatei speichern unter</translation>
    </message>
    <message>
        <source>Keep the original file extension</source>
        <translation>Behalten Sie die ursprüngliche Dateiendung bei</translation>
    </message>
    <message>
        <source>Unable to open the containing folder</source>
        <translation>Der übergeordnete Ordner kann nicht geöffnet werden</translation>
    </message>
    <message>
        <source>Unable to open the image in Preview</source>
        <translation>Das Bild kann nicht in Vorschau geöffnet werden</translation>
    </message>
    <message>
        <source>Image copied</source>
        <translation>Bild kopiert</translation>
    </message>
    <message>
        <source>Export current frame…</source>
        <translation>Aktuelles Bild exportieren…</translation>
    </message>
    <message>
        <source>Export original video…</source>
        <translation>Originalvideo exportieren…</translation>
    </message>
    <message>
        <source>Image information</source>
        <translation>Bildinformationen</translation>
    </message>
    <message>
        <source>Copy selection</source>
        <translation>Auswahl kopieren</translation>
    </message>
    <message>
        <source>Copy value</source>
        <translation>Wert kopieren</translation>
    </message>
    <message>
        <source>Welcome to Orvex</source>
        <translation>Willkommen bei Orvex</translation>
    </message>
    <message>
        <source>Orvex Settings</source>
        <translation>Orvex-Einstellungen</translation>
    </message>
    <message>
        <source>General / AI</source>
        <translation>Allgemein / KI</translation>
    </message>
    <message>
        <source>File associations</source>
        <translation>Dateizuordnungen</translation>
    </message>
    <message>
        <source>Set up later</source>
        <translation>Später einrichten</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source> or </source>
        <translation> oder </translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Dunkel</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Hell</translation>
    </message>
    <message>
        <source>Follow system</source>
        <translation>Wie System</translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation>Erscheinungsbild</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>An independent image and video viewer.
Made for everyday browsing.</source>
        <translation>Ein unabhängiger Bild- und Videobetrachter.
Gemacht für das tägliche Stöbern.</translation>
    </message>
    <message>
        <source>Image browsing · Video playback · Image editing · Text extraction
Local viewing and text extraction work offline.</source>
        <translation>Bilder ansehen · Videos abspielen · Bilder bearbeiten · Text erkennen
Lokales Ansehen und Texterkennung funktionieren offline.</translation>
    </message>
    <message>
        <source>Test failed: %1</source>
        <translation>Test fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>Viewer</source>
        <translation>Betrachter</translation>
    </message>
    <message>
        <source>Open files in new windows</source>
        <translation>Dateien in neuen Fenstern öffnen</translation>
    </message>
    <message>
        <source>Keep existing viewers open when opening another file or folder.</source>
        <translation>Geöffnete Betrachter bleiben offen, wenn eine weitere Datei oder ein Ordner geöffnet wird.</translation>
    </message>
    <message>
        <source>Customize the accent for selected tools, thumbnails and primary buttons. Changes apply immediately.</source>
        <translation>Passen Sie die Akzentfarbe für ausgewählte Werkzeuge, Miniaturen und Hauptschaltflächen an. Änderungen gelten sofort.</translation>
    </message>
    <message>
        <source>Custom color…</source>
        <translation>Eigene Farbe…</translation>
    </message>
    <message>
        <source>Primary button preview</source>
        <translation>Vorschau der Hauptschaltfläche</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>Statistik</translation>
    </message>
    <message>
        <source>Send startup statistics (system and version)</source>
        <translation>Startstatistik senden (System und Version)</translation>
    </message>
    <message>
        <source>Reports system version, architecture and app version once per launch. You can turn it off at any time.</source>
        <translation>Meldet einmal pro Start die Systemversion, die Architektur und die App-Version. Sie können das jederzeit abschalten.</translation>
    </message>
    <message>
        <source>No update notes yet.</source>
        <translation>Noch keine Versionshinweise.</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>Updating…</source>
        <translation>Wird aktualisiert…</translation>
    </message>
    <message>
        <source>Verifying update…</source>
        <translation>Update wird geprüft…</translation>
    </message>
    <message>
        <source>Restart to update</source>
        <translation>Zum Aktualisieren neu starten</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>Neu starten</translation>
    </message>
    <message>
        <source>Preparing update…</source>
        <translation>Update wird vorbereitet…</translation>
    </message>
    <message>
        <source>Preparing…</source>
        <translation>Vorbereitung…</translation>
    </message>
    <message>
        <source>Update failed</source>
        <translation>Update fehlgeschlagen</translation>
    </message>
    <message>
        <source>Hide update button</source>
        <translation>Update-Schaltfläche ausblenden</translation>
    </message>
    <message>
        <source>Hide update button. Enable it again in Settings &gt; About.</source>
        <translation>Update-Schaltfläche ausblenden. Unter Einstellungen &gt; Über wieder einschalten.</translation>
    </message>
    <message>
        <source>Downloaded. Restart to update.</source>
        <translation>Heruntergeladen. Zum Aktualisieren neu starten.</translation>
    </message>
    <message>
        <source>Wait for active tasks to finish, then retry update.</source>
        <translation>Warten Sie, bis laufende Aufgaben fertig sind, und versuchen Sie das Update dann erneut.</translation>
    </message>
    <message>
        <source>Reopen file after update</source>
        <translation>Datei nach dem Update erneut öffnen</translation>
    </message>
    <message>
        <source>AI reply refused: it names the same field twice in one JSON object.</source>
        <translation>KI-Antwort abgelehnt: Sie nennt dasselbe Feld zweimal in einem JSON-Objekt.</translation>
    </message>
    <message>
        <source>[Shortened for display: the first %1 of %2 characters are shown. “Copy all” copies the whole text.]</source>
        <translation>[Zur Anzeige gekürzt: Die ersten %1 von %2 Zeichen werden gezeigt. „Alles kopieren“ kopiert den ganzen Text.]</translation>
    </message>
    <message>
        <source>Unable to open the image in the default application</source>
        <translation>Das Bild kann nicht in der Standardanwendung geöffnet werden</translation>
    </message>
    <message>
        <source>This file is open, but you do not have permission to list its folder.</source>
        <translation>Diese Datei ist geöffnet, aber Sie haben keine Berechtigung, ihren Ordner aufzulisten.</translation>
    </message>
    <message>
        <source>This JPEG uses 12-bit precision, which is not supported.</source>
        <translation>Dieses JPEG verwendet eine Genauigkeit von 12 Bit, die nicht unterstützt wird.</translation>
    </message>
    <message>
        <source>The image is still loading; nothing was copied</source>
        <translation>Das Bild wird noch geladen; es wurde nichts kopiert</translation>
    </message>
    <message>
        <source>Translated images are saved as PNG: choose a name ending in .png</source>
        <translation>Übersetzte Bilder werden als PNG gespeichert: Wählen Sie einen Namen, der auf .png endet</translation>
    </message>
    <message numerus="yes">
        <source>%1 bytes</source>
        <translation>
            <numerusform>%1 Byte</numerusform>
            <numerusform>%1 Byte</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 byte</source>
        <translation>
            <numerusform>%1 Byte</numerusform>
            <numerusform>%1 Byte</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Translating %n text region…</source>
        <translation>
            <numerusform>%n Textbereich wird übersetzt…</numerusform>
            <numerusform>%n Textbereiche werden übersetzt…</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Translating %n text regions…</source>
        <translation>
            <numerusform>%n Textbereich wird übersetzt…</numerusform>
            <numerusform>%n Textbereiche werden übersetzt…</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n character</source>
        <translation>
            <numerusform>%n Zeichen</numerusform>
            <numerusform>%n Zeichen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n characters</source>
        <translation>
            <numerusform>%n Zeichen</numerusform>
            <numerusform>%n Zeichen</numerusform>
        </translation>
    </message>
    <message>
        <source>Original (%1)</source>
        <translation>Originaldatei (%1)</translation>
    </message>
    <message>
        <source>Media (%1)</source>
        <translation>Medien (%1)</translation>
    </message>
    <message>
        <source>More actions</source>
        <translation>Weitere Aktionen</translation>
    </message>
    <message numerus="yes">
        <source>%n region kept unchanged: text layout or background repair unavailable.</source>
        <translation>
            <numerusform>%n Bereich unverändert: Textlayout oder Hintergrundreparatur nicht möglich.</numerusform>
            <numerusform>%n Bereiche unverändert: Textlayout oder Hintergrundreparatur nicht möglich.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n regions kept unchanged: text layout or background repair unavailable.</source>
        <translation>
            <numerusform>%n Bereich unverändert: Textlayout oder Hintergrundreparatur nicht möglich.</numerusform>
            <numerusform>%n Bereiche unverändert: Textlayout oder Hintergrundreparatur nicht möglich.</numerusform>
        </translation>
    </message>
    <message>
        <source>The paired live-photo video %1 will be renamed with it.</source>
        <translation>Das verknüpfte Live-Photo-Video %1 wird mit umbenannt.</translation>
    </message>
    <message>
        <source>Save image as</source>
        <translation>Bild speichern unter</translation>
    </message>
    <message>
        <source>The original file was saved, without the rotation</source>
        <translation>Die Originaldatei wurde gespeichert, ohne die Drehung</translation>
    </message>
    <message>
        <source>Save failed</source>
        <translation>Speichern fehlgeschlagen</translation>
    </message>
    <message>
        <source>The full-size image could not be loaded; nothing was copied</source>
        <translation>Das Bild in voller Größe konnte nicht geladen werden; es wurde nichts kopiert</translation>
    </message>
    <message>
        <source>You do not have permission to list this folder.</source>
        <translation>Sie haben keine Berechtigung, diesen Ordner aufzulisten.</translation>
    </message>
    <message>
        <source>Nothing was found at %1</source>
        <translation>Unter %1 wurde nichts gefunden</translation>
    </message>
    <message>
        <source>Could not move the file to the trash: %1</source>
        <translation>Die Datei konnte nicht in den Papierkorb verschoben werden: %1</translation>
    </message>
    <message>
        <source>Nothing was moved to the trash: the paired live-photo video could not be moved (%1)</source>
        <translation>Nichts wurde in den Papierkorb verschoben: Das verknüpfte Live-Photo-Video konnte nicht verschoben werden (%1)</translation>
    </message>
    <message>
        <source>The photo is in the trash, but its paired live-photo video stayed in the folder (%1)</source>
        <translation>Das Foto ist im Papierkorb, aber sein verknüpftes Live-Photo-Video ist im Ordner geblieben (%1)</translation>
    </message>
    <message>
        <source>The folder was moved or removed</source>
        <translation>Der Ordner wurde verschoben oder entfernt</translation>
    </message>
    <message>
        <source>bad request</source>
        <translation>ungültige Anfrage</translation>
    </message>
    <message>
        <source>not authorized</source>
        <translation>nicht autorisiert</translation>
    </message>
    <message>
        <source>access denied</source>
        <translation>Zugriff verweigert</translation>
    </message>
    <message>
        <source>not found</source>
        <translation>nicht gefunden</translation>
    </message>
    <message>
        <source>request timed out</source>
        <translation>Zeitüberschreitung der Anfrage</translation>
    </message>
    <message>
        <source>request too large</source>
        <translation>Anfrage zu groß</translation>
    </message>
    <message>
        <source>too many requests</source>
        <translation>zu viele Anfragen</translation>
    </message>
    <message>
        <source>internal server error</source>
        <translation>interner Serverfehler</translation>
    </message>
    <message>
        <source>bad gateway</source>
        <translation>fehlerhaftes Gateway</translation>
    </message>
    <message>
        <source>service unavailable</source>
        <translation>Dienst nicht verfügbar</translation>
    </message>
    <message>
        <source>gateway timed out</source>
        <translation>Zeitüberschreitung am Gateway</translation>
    </message>
    <message>
        <source>HTTP %1 (%2)</source>
        <comment>%1 is the status number, %2 its name</comment>
        <translation>HTTP %1 (%2)</translation>
    </message>
    <message>
        <source>Reading the system keyring…</source>
        <translation>Systemschlüsselbund wird gelesen…</translation>
    </message>
    <message>
        <source>Installs when every Orvex window is closed</source>
        <translation>Wird installiert, sobald alle Orvex-Fenster geschlossen sind</translation>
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
    <message>
        <source>Video (%1)</source>
        <translation>Videodatei (%1)</translation>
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
        <translation>Die Zuordnung des Live Photos hat sich geändert</translation>
    </message>
</context>
<context>
    <name>OcrCommandLine</name>
    <message>
        <source>PNG ancillary chunk runs past the end of the file</source>
        <translation>ein PNG-Zusatzblock reicht über das Dateiende hinaus</translation>
    </message>
    <message>
        <source>PNG ancillary chunk is too large</source>
        <translation>ein PNG-Zusatzblock ist zu groß</translation>
    </message>
    <message>
        <source>PNG has too many chunks</source>
        <translation>die PNG-Datei hat zu viele Blöcke</translation>
    </message>
    <message>
        <source>image not found: %1</source>
        <translation>Bild nicht gefunden: %1</translation>
    </message>
    <message>
        <source>failed to load image: %1 (%2)</source>
        <translation>Bild konnte nicht geladen werden: %1 (%2)</translation>
    </message>
    <message>
        <source>failed to load image: %1</source>
        <translation>Bild konnte nicht geladen werden: %1</translation>
    </message>
    <message>
        <source>unknown engine: %1</source>
        <translation>Unbekannte Engine: %1</translation>
    </message>
    <message>
        <source>failed to write output: %1 (it is the input image)</source>
        <translation>Ausgabe konnte nicht geschrieben werden: %1 (das ist das Eingabebild)</translation>
    </message>
    <message>
        <source>failed to write output: %1</source>
        <translation>Ausgabe konnte nicht geschrieben werden: %1</translation>
    </message>
</context>
<context>
    <name>OcrErrorText</name>
    <message>
        <source>Could not load ONNX Runtime: %1</source>
        <translation>ONNX Runtime konnte nicht geladen werden: %1</translation>
    </message>
    <message>
        <source>the library file was not found</source>
        <translation>die Bibliotheksdatei wurde nicht gefunden</translation>
    </message>
    <message>
        <source>%1 does not provide the required API version %2</source>
        <translation>%1 bietet die benötigte API-Version %2 nicht</translation>
    </message>
    <message>
        <source>Could not start ONNX Runtime: %1</source>
        <translation>ONNX Runtime konnte nicht gestartet werden: %1</translation>
    </message>
    <message>
        <source>Text recognition failed: %1</source>
        <translation>Texterkennung fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>Character list not found: %1</source>
        <translation>Zeichenliste nicht gefunden: %1</translation>
    </message>
    <message>
        <source>The character list charset.txt is empty</source>
        <translation>Die Zeichenliste charset.txt ist leer</translation>
    </message>
    <message>
        <source>Recognition model not found: %1</source>
        <translation>Erkennungsmodell nicht gefunden: %1</translation>
    </message>
    <message>
        <source>The recognition model has no input or output</source>
        <translation>Das Erkennungsmodell hat keine Ein- oder Ausgabe</translation>
    </message>
    <message>
        <source>There is no image to recognise</source>
        <translation>Es gibt kein Bild zum Erkennen</translation>
    </message>
    <message>
        <source>The recognition model is not loaded</source>
        <translation>Das Erkennungsmodell ist nicht geladen</translation>
    </message>
    <message>
        <source>The recognition model&apos;s input shape is not supported</source>
        <translation>Die Eingabeform des Erkennungsmodells wird nicht unterstützt</translation>
    </message>
    <message>
        <source>The recognition model returned no result</source>
        <translation>Das Erkennungsmodell hat kein Ergebnis geliefert</translation>
    </message>
    <message>
        <source>The recognition model&apos;s output shape is not supported</source>
        <translation>Die Ausgabeform des Erkennungsmodells wird nicht unterstützt</translation>
    </message>
    <message>
        <source>The recognition model returned an empty result</source>
        <translation>Das Erkennungsmodell hat ein leeres Ergebnis geliefert</translation>
    </message>
    <message>
        <source>The recognition model does not match its character list</source>
        <translation>Das Erkennungsmodell passt nicht zu seiner Zeichenliste</translation>
    </message>
    <message>
        <source>The character list does not match the recognition model: %1 / %2</source>
        <translation>Die Zeichenliste passt nicht zum Erkennungsmodell: %1 / %2</translation>
    </message>
    <message>
        <source>The recognition model file is damaged: %1</source>
        <translation>Die Datei des Erkennungsmodells ist beschädigt: %1</translation>
    </message>
</context>
<context>
    <name>OverwriteReason</name>
    <message>
        <source>This file is no longer there.</source>
        <translation>Diese Datei ist nicht mehr vorhanden.</translation>
    </message>
    <message numerus="yes">
        <source>This file holds %n pages; the edited picture keeps only the first.</source>
        <translation>
            <numerusform>Diese Datei enthält %n Seite; das bearbeitete Bild behält nur die erste.</numerusform>
            <numerusform>Diese Datei enthält %n Seiten; das bearbeitete Bild behält nur die erste.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>This file holds an animation of %n frame; the edited picture is a still picture.</source>
        <translation>
            <numerusform>Diese Datei enthält eine Animation aus %n Einzelbild; das bearbeitete Bild ist ein Standbild.</numerusform>
            <numerusform>Diese Datei enthält eine Animation aus %n Einzelbildern; das bearbeitete Bild ist ein Standbild.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>This file holds an animation of %n frames; the edited picture is a still picture.</source>
        <translation>
            <numerusform>Diese Datei enthält eine Animation aus %n Einzelbild; das bearbeitete Bild ist ein Standbild.</numerusform>
            <numerusform>Diese Datei enthält eine Animation aus %n Einzelbildern; das bearbeitete Bild ist ein Standbild.</numerusform>
        </translation>
    </message>
    <message>
        <source>This file stores CMYK ink values; the edited picture stores its colours as RGB.</source>
        <translation>Diese Datei speichert CMYK-Druckfarbenwerte; das bearbeitete Bild speichert seine Farben als RGB.</translation>
    </message>
    <message>
        <source>This file&apos;s picture data is damaged: part of it could not be read and shows grey, and a save over it would lose it.</source>
        <translation>Die Bilddaten dieser Datei sind beschädigt: Ein Teil davon konnte nicht gelesen werden und wird grau angezeigt; beim Überschreiben ginge er verloren.</translation>
    </message>
    <message>
        <source>This file&apos;s format can be read but not written.</source>
        <translation>Das Format dieser Datei kann gelesen, aber nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>This file is read-only.</source>
        <translation>Diese Datei ist schreibgeschützt.</translation>
    </message>
    <message>
        <source>The folder holding this file is read-only.</source>
        <translation>Der Ordner dieser Datei ist schreibgeschützt.</translation>
    </message>
</context>
<context>
    <name>QFileDialog</name>
    <message>
        <source>Files of type:</source>
        <translation>Dateien des Typs:</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>S&amp;peichern</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Speichern unter</translation>
    </message>
    <message>
        <source>%1 File</source>
        <translation>%1-Datei</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
</context>
<context>
    <name>QPlatformTheme</name>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
</context>
<context>
    <name>SecretStore</name>
    <message>
        <source>The key could not be saved in the system keyring. It is kept only until Orvex quits.</source>
        <translation>Der Schlüssel konnte nicht im Schlüsselbund des Systems gespeichert werden. Er bleibt nur erhalten, bis Orvex beendet wird.</translation>
    </message>
    <message>
        <source>The key could not be read: the system keyring cannot be reached.</source>
        <translation>Der Schlüssel konnte nicht gelesen werden: Der Schlüsselbund des Systems ist nicht erreichbar.</translation>
    </message>
    <message>
        <source>The key could not be read: the system keyring stayed locked.</source>
        <translation>Der Schlüssel konnte nicht gelesen werden: Der Schlüsselbund des Systems blieb gesperrt.</translation>
    </message>
    <message>
        <source>The key could not be read: the system keyring refused access.</source>
        <translation>Der Schlüssel konnte nicht gelesen werden: Der Schlüsselbund des Systems hat den Zugriff verweigert.</translation>
    </message>
    <message>
        <source>The key could not be read from the system keyring.</source>
        <translation>Der Schlüssel konnte nicht aus dem Schlüsselbund des Systems gelesen werden.</translation>
    </message>
    <message>
        <source>The key could not be saved: the system keyring cannot be reached. It is kept only until Orvex quits.</source>
        <translation>Der Schlüssel konnte nicht gespeichert werden: Der Schlüsselbund des Systems ist nicht erreichbar. Er bleibt nur erhalten, bis Orvex beendet wird.</translation>
    </message>
    <message>
        <source>The key could not be saved: the system keyring stayed locked. It is kept only until Orvex quits.</source>
        <translation>Der Schlüssel konnte nicht gespeichert werden: Der Schlüsselbund des Systems blieb gesperrt. Er bleibt nur erhalten, bis Orvex beendet wird.</translation>
    </message>
    <message>
        <source>The key could not be saved: the system keyring refused access. It is kept only until Orvex quits.</source>
        <translation>Der Schlüssel konnte nicht gespeichert werden: Der Schlüsselbund des Systems hat den Zugriff verweigert. Er bleibt nur erhalten, bis Orvex beendet wird.</translation>
    </message>
</context>
<context>
    <name>SettingsStore</name>
    <message>
        <source>its disk is read-only</source>
        <translation>ihr Datenträger ist schreibgeschützt</translation>
    </message>
    <message>
        <source>its disk is full</source>
        <translation>ihr Datenträger ist voll</translation>
    </message>
    <message>
        <source>Settings cannot be saved</source>
        <translation>Einstellungen können nicht gespeichert werden</translation>
    </message>
    <message>
        <source>a folder is in its place</source>
        <translation>an ihrer Stelle liegt ein Ordner</translation>
    </message>
    <message>
        <source>%1 is not a folder</source>
        <translation>%1 ist kein Ordner</translation>
    </message>
    <message>
        <source>the file could not be written</source>
        <translation>die Datei konnte nicht geschrieben werden</translation>
    </message>
    <message>
        <source>Orvex cannot save its settings in %1: %2. Changes made now are lost when Orvex quits.</source>
        <translation>Orvex kann seine Einstellungen nicht in %1 speichern: %2. Jetzt vorgenommene Änderungen gehen beim Beenden von Orvex verloren.</translation>
    </message>
    <message>
        <source>it or its folder is locked against changes</source>
        <translation>sie oder ihr Ordner ist gegen Änderungen gesperrt</translation>
    </message>
    <message>
        <source>there is no permission to change it or its folder</source>
        <translation>es fehlt die Berechtigung, sie oder ihren Ordner zu ändern</translation>
    </message>
</context>
<context>
    <name>UpdateNotesDialog</name>
    <message>
        <source>Update history</source>
        <translation>Update-Verlauf</translation>
    </message>
    <message>
        <source>No update notes yet.</source>
        <translation>Noch keine Update-Hinweise.</translation>
    </message>
    <message>
        <source>Open release page</source>
        <translation>Release-Seite öffnen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>UpdatePanel</name>
    <message>
        <source>Download manually</source>
        <translation>Manuell herunterladen</translation>
    </message>
    <message>
        <source>Direct</source>
        <translation>Direkt</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>Ausweichquelle</translation>
    </message>
    <message>
        <source>Connection interrupted. Retry to resume the download.</source>
        <translation>Verbindung unterbrochen. Erneut versuchen, um den Download fortzusetzen.</translation>
    </message>
    <message>
        <source>Not enough disk space. Free some space and retry.</source>
        <translation>Nicht genug Speicherplatz. Geben Sie Platz frei und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>Update verification failed. Retry or download a fresh installer.</source>
        <translation>Prüfung des Updates fehlgeschlagen. Versuchen Sie es erneut oder laden Sie ein neues Installationspaket herunter.</translation>
    </message>
    <message>
        <source>Preparing the installer timed out. Your current version is unchanged. Please retry.</source>
        <translation>Die Vorbereitung der Installation hat zu lange gedauert. Ihre aktuelle Version ist unverändert. Bitte erneut versuchen.</translation>
    </message>
    <message>
        <source>The update was rolled back. Your previous version is safe. You can retry or download manually.</source>
        <translation>Das Update wurde zurückgenommen. Ihre bisherige Version ist unversehrt. Sie können es erneut versuchen oder manuell herunterladen.</translation>
    </message>
    <message>
        <source>Could not write the update. Check disk space and application folder permissions, or download manually.</source>
        <translation>Das Update konnte nicht geschrieben werden. Prüfen Sie Speicherplatz und Rechte des Programmordners oder laden Sie es manuell herunter.</translation>
    </message>
    <message>
        <source>Could not update Orvex. Please try again or download it manually.</source>
        <translation>Orvex konnte nicht aktualisiert werden. Bitte erneut versuchen oder manuell herunterladen.</translation>
    </message>
    <message>
        <source>The update could not finish. Your previous version backup is retained. Download the latest installer to repair the application.</source>
        <translation>Das Update konnte nicht abgeschlossen werden. Die Sicherung Ihrer bisherigen Version bleibt erhalten. Laden Sie das neueste Installationspaket herunter, um das Programm zu reparieren.</translation>
    </message>
    <message>
        <source>This update requires a newer system version.</source>
        <translation>Dieses Update erfordert eine neuere Systemversion.</translation>
    </message>
    <message>
        <source>Automatic updates are unavailable in this build.</source>
        <translation>Automatische Updates sind in diesem Build nicht verfügbar.</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>Nach Updates suchen</translation>
    </message>
    <message>
        <source>This copy was not installed by the Orvex installer, so it can only be updated manually.</source>
        <translation>Diese Kopie wurde nicht mit dem Orvex-Installationsprogramm installiert und kann nur manuell aktualisiert werden.</translation>
    </message>
    <message>
        <source>Checking for updates…</source>
        <translation>Es wird nach Updates gesucht…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Orvex %1 is up to date.</source>
        <translation>Orvex %1 ist auf dem neuesten Stand.</translation>
    </message>
    <message>
        <source>%1 available  ·  current %2</source>
        <translation>%1 verfügbar  ·  aktuell %2</translation>
    </message>
    <message>
        <source>Download update</source>
        <translation>Update laden</translation>
    </message>
    <message>
        <source>Open download page</source>
        <translation>Downloadseite öffnen</translation>
    </message>
    <message>
        <source>Verifying update…</source>
        <translation>Update wird geprüft…</translation>
    </message>
    <message>
        <source>%1 downloaded. Quit to install without reopening, or restart to update now.</source>
        <translation>%1 heruntergeladen. Beenden installiert ohne erneutes Öffnen, oder jetzt neu starten und aktualisieren.</translation>
    </message>
    <message>
        <source>Restart to update</source>
        <translation>Zum Aktualisieren neu starten</translation>
    </message>
    <message>
        <source>Preparing update. You can continue using this window…</source>
        <translation>Update wird vorbereitet. Sie können dieses Fenster weiter verwenden…</translation>
    </message>
    <message>
        <source>Installing update…</source>
        <translation>Update wird installiert…</translation>
    </message>
    <message>
        <source>Updated to Orvex %1.</source>
        <translation>Auf Orvex %1 aktualisiert.</translation>
    </message>
    <message>
        <source>Update cancelled. The downloaded portion is kept for your next attempt.</source>
        <translation>Update abgebrochen. Der bereits geladene Teil bleibt für den nächsten Versuch erhalten.</translation>
    </message>
    <message>
        <source>Resume update</source>
        <translation>Update fortsetzen</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Erneut versuchen</translation>
    </message>
    <message>
        <source>Update history</source>
        <translation>Update-Verlauf</translation>
    </message>
    <message>
        <source>Download source</source>
        <translation>Downloadquelle</translation>
    </message>
    <message>
        <source>Applies to the next check or download. Downloaded packages are reused.</source>
        <translation>Gilt ab der nächsten Suche oder dem nächsten Download. Bereits geladene Pakete werden wiederverwendet.</translation>
    </message>
    <message>
        <source>Automatically check for and download updates</source>
        <translation>Automatisch nach Updates suchen und sie laden</translation>
    </message>
    <message>
        <source>Show Update in the title bar when a new version is available</source>
        <translation>Bei einer neuen Version „Update“ in der Titelleiste zeigen</translation>
    </message>
    <message>
        <source>Downloading update… %1</source>
        <translation>Update wird heruntergeladen… %1</translation>
    </message>
    <message>
        <source>Another open copy of Orvex is already working on this update. Install it from there, or quit that copy and retry here.</source>
        <translation>Eine andere geöffnete Orvex-Instanz bearbeitet dieses Update bereits. Installieren Sie es dort, oder beenden Sie diese Instanz und versuchen Sie es hier erneut.</translation>
    </message>
    <message>
        <source>Another copy of Orvex is still open. Quit it, then choose Retry to install the update.</source>
        <translation>Eine andere Orvex-Instanz ist noch geöffnet. Beenden Sie sie und wählen Sie dann „Erneut versuchen“, um das Update zu installieren.</translation>
    </message>
    <message>
        <source>The download server sent the update in a form that cannot be checked. Retry later or download it manually.</source>
        <translation>Der Download-Server hat das Update in einer Form gesendet, die nicht geprüft werden kann. Versuchen Sie es später erneut oder laden Sie es manuell herunter.</translation>
    </message>
    <message>
        <source>This update cannot be installed: its build number is not higher than that of the installed copy. Wait for a corrected release or download it manually.</source>
        <translation>Dieses Update kann nicht installiert werden: Seine Build-Nummer ist nicht höher als die der installierten Kopie. Warten Sie auf eine korrigierte Version oder laden Sie es manuell herunter.</translation>
    </message>
    <message>
        <source>This copy cannot update itself: its application folder can be written by other users. Remove their write access to that folder, or update Orvex manually.</source>
        <translation>Diese Kopie kann sich nicht selbst aktualisieren: Ihr Programmordner kann von anderen Benutzern beschrieben werden. Entziehen Sie ihnen die Schreibrechte für diesen Ordner oder aktualisieren Sie Orvex manuell.</translation>
    </message>
    <message>
        <source>The update server redirected to an insecure (http) address, so nothing was downloaded. Try again later or download the update manually.</source>
        <translation>Der Update-Server hat auf eine unsichere (http-)Adresse umgeleitet, daher wurde nichts heruntergeladen. Versuchen Sie es später erneut oder laden Sie das Update manuell herunter.</translation>
    </message>
    <message>
        <source>The server answered with error %1. Retry later or download the update manually.</source>
        <translation>Der Server hat mit Fehler %1 geantwortet. Versuchen Sie es später erneut oder laden Sie das Update manuell herunter.</translation>
    </message>
    <message>
        <source>The server cannot be reached. Check the internet connection, then retry.</source>
        <translation>Der Server ist nicht erreichbar. Prüfen Sie die Internetverbindung und versuchen Sie es dann erneut.</translation>
    </message>
    <message>
        <source>The release information from the update server is unreadable. Retry later or download the update manually.</source>
        <translation>Die Versionsinformationen des Update-Servers sind nicht lesbar. Versuchen Sie es später erneut oder laden Sie das Update manuell herunter.</translation>
    </message>
    <message>
        <source>Orvex %1 is held back because its install was rolled back. Choose Check for updates to install it anyway.</source>
        <translation>Orvex %1 wird zurückgehalten, weil seine Installation zurückgenommen wurde. Wählen Sie „Nach Updates suchen“, um es dennoch zu installieren.</translation>
    </message>
    <message>
        <source>The update server did not answer in time. Retry later or download the update manually.</source>
        <translation>Der Update-Server hat nicht rechtzeitig geantwortet. Versuchen Sie es später erneut oder laden Sie das Update manuell herunter.</translation>
    </message>
    <message>
        <source>The update server&apos;s certificate is not trusted by this system, so nothing was downloaded. Retry later or download the update manually.</source>
        <translation>Das Zertifikat des Update-Servers wird von diesem System nicht als vertrauenswürdig anerkannt, daher wurde nichts heruntergeladen. Versuchen Sie es später erneut oder laden Sie das Update manuell herunter.</translation>
    </message>
    <message>
        <source>The update server&apos;s answer is not release information (a network sign-in page, perhaps). Sign in to the network if needed, then retry.</source>
        <translation>Die Antwort des Update-Servers ist keine Versionsinformation (vielleicht eine Anmeldeseite des Netzwerks). Melden Sie sich gegebenenfalls beim Netzwerk an und versuchen Sie es dann erneut.</translation>
    </message>
    <message>
        <source>Another Orvex window is already installing %1. It installs when every Orvex window is closed.</source>
        <translation>Ein anderes Orvex-Fenster installiert bereits %1. Die Installation erfolgt, sobald alle Orvex-Fenster geschlossen sind.</translation>
    </message>
</context>
<context>
    <name>VideoPlayerWidget</name>
    <message>
        <source>Playback speed</source>
        <translation>Wiedergabegeschwindigkeit</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Lautstärke</translation>
    </message>
    <message>
        <source>Previous · Left</source>
        <translation>Zurück · Pfeil links</translation>
    </message>
    <message>
        <source>Next · Right</source>
        <translation>Weiter · Pfeil rechts</translation>
    </message>
    <message>
        <source>Seek · Shift + Left / Right: 5 seconds</source>
        <translation>Springen · Umschalt + Pfeil links / rechts: 5 Sekunden</translation>
    </message>
    <message>
        <source>Cannot play this video. The file may be damaged or its codec is unsupported.</source>
        <translation>Dieses Video kann nicht abgespielt werden. Die Datei ist möglicherweise beschädigt oder ihr Codec wird nicht unterstützt.</translation>
    </message>
    <message>
        <source>Pause · Space</source>
        <translation>Pause · Leertaste</translation>
    </message>
    <message>
        <source>Play / replay · Space</source>
        <translation>Abspielen / erneut abspielen · Leertaste</translation>
    </message>
    <message>
        <source>Mute / unmute · M</source>
        <translation>Stumm / Ton an · M</translation>
    </message>
    <message>
        <source>Exit fullscreen · Esc</source>
        <translation>Vollbild beenden · Esc</translation>
    </message>
    <message>
        <source>Fullscreen · F11 / double-click</source>
        <translation>Vollbild · F11 / Doppelklick</translation>
    </message>
    <message>
        <source>The file is empty</source>
        <translation>Die Datei ist leer</translation>
    </message>
    <message>
        <source>This file has no picture (audio only)</source>
        <translation>Diese Datei enthält kein Bild (nur Ton)</translation>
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
