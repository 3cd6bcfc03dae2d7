<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_PT">
<context>
    <name>FileRename</name>
    <message>
        <source>File name cannot be empty</source>
        <translation>O nome do ficheiro não pode estar vazio</translation>
    </message>
    <message>
        <source>File name cannot start or end with a space</source>
        <translation>O nome do ficheiro não pode começar nem terminar com um espaço</translation>
    </message>
    <message>
        <source>Invalid file name</source>
        <translation>Nome de ficheiro inválido</translation>
    </message>
    <message>
        <source>File name contains invalid characters</source>
        <translation>O nome do ficheiro contém caracteres inválidos</translation>
    </message>
    <message>
        <source>Source file does not exist</source>
        <translation>O ficheiro de origem não existe</translation>
    </message>
    <message>
        <source>The name is unchanged</source>
        <translation>O nome não foi alterado</translation>
    </message>
    <message>
        <source>A file with that name already exists</source>
        <translation>Já existe um ficheiro com esse nome</translation>
    </message>
    <message>
        <source>The paired video name already exists</source>
        <translation>O nome do vídeo associado já existe</translation>
    </message>
    <message>
        <source>Could not rename the file. Check permissions and whether it is in use.</source>
        <translation>Não foi possível mudar o nome do ficheiro. Verifique as permissões e se está a ser utilizado.</translation>
    </message>
    <message>
        <source>Could not rename the paired video. Check permissions and whether it is in use.</source>
        <translation>Não foi possível mudar o nome do vídeo associado. Verifique as permissões e se está a ser utilizado.</translation>
    </message>
    <message>
        <source>Could not rename the paired video, and the file could not get its former name back. It keeps its new name.</source>
        <translation>Não foi possível mudar o nome do vídeo associado e o ficheiro não conseguiu recuperar o nome anterior. Mantém o novo nome.</translation>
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
        <translation>Procurar em:</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Nome:</translation>
    </message>
    <message>
        <source>Show:</source>
        <translation>Mostrar:</translation>
    </message>
    <message>
        <source>Supported files</source>
        <translation>Ficheiros suportados</translation>
    </message>
</context>
<context>
    <name>MessageDialog</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
</TS>
