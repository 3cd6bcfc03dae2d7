<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>MacWindowChrome</name>
    <message>
        <source>Open</source>
        <translation>Abrir</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Look in:</source>
        <translation>Buscar en:</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Nombre:</translation>
    </message>
    <message>
        <source>Show:</source>
        <translation>Mostrar:</translation>
    </message>
    <message>
        <source>Supported files</source>
        <translation>Archivos compatibles</translation>
    </message>
</context>
<context>
    <name>MessageDialog</name>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
</context>
<context>
    <name>SecretStore</name>
    <message>
        <source>The key could not be saved in the system keyring. It is kept only until Orvex quits.</source>
        <translation>No se ha podido guardar la clave en el llavero del sistema. Solo se conservará hasta que se cierre Orvex.</translation>
    </message>
</context>
<context>
    <name>ViewerWelcomePage</name>
    <message>
        <source>Drop images, videos or a folder here to start browsing</source>
        <translation>Suelta aquí imágenes, vídeos o una carpeta para empezar a explorar</translation>
    </message>
    <message>
        <source>Open file or folder</source>
        <translation>Abrir archivo o carpeta</translation>
    </message>
</context>
</TS>
