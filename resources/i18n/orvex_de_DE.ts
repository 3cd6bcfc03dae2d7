<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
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
