<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>FileRename</name>
    <message>
        <source>File name cannot be empty</source>
        <translation>El nombre de archivo no puede estar vacío</translation>
    </message>
    <message>
        <source>File name cannot start or end with a space</source>
        <translation>El nombre de archivo no puede empezar ni terminar con un espacio</translation>
    </message>
    <message>
        <source>Invalid file name</source>
        <translation>Nombre de archivo no válido</translation>
    </message>
    <message>
        <source>File name contains invalid characters</source>
        <translation>El nombre de archivo contiene caracteres no válidos</translation>
    </message>
    <message>
        <source>Source file does not exist</source>
        <translation>El archivo de origen no existe</translation>
    </message>
    <message>
        <source>The name is unchanged</source>
        <translation>El nombre no ha cambiado</translation>
    </message>
    <message>
        <source>A file with that name already exists</source>
        <translation>Ya existe un archivo con ese nombre</translation>
    </message>
    <message>
        <source>The paired video name already exists</source>
        <translation>El nombre del vídeo asociado ya existe</translation>
    </message>
    <message>
        <source>Could not rename the file. Check permissions and whether it is in use.</source>
        <translation>No se pudo cambiar el nombre del archivo. Compruebe los permisos y si está en uso.</translation>
    </message>
    <message>
        <source>Could not rename the paired video. Check permissions and whether it is in use.</source>
        <translation>No se pudo cambiar el nombre del vídeo asociado. Compruebe los permisos y si está en uso.</translation>
    </message>
    <message>
        <source>Could not rename the paired video, and the file could not get its former name back. It keeps its new name.</source>
        <translation>No se pudo cambiar el nombre del vídeo asociado y el archivo no pudo recuperar su nombre anterior. Conserva su nuevo nombre.</translation>
    </message>
</context>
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
</TS>
