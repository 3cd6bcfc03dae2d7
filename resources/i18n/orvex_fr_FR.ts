<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>FileRename</name>
    <message>
        <source>File name cannot be empty</source>
        <translation>Le nom de fichier ne peut pas être vide</translation>
    </message>
    <message>
        <source>File name cannot start or end with a space</source>
        <translation>Le nom de fichier ne peut ni commencer ni finir par une espace</translation>
    </message>
    <message>
        <source>Invalid file name</source>
        <translation>Nom de fichier non valide</translation>
    </message>
    <message>
        <source>File name contains invalid characters</source>
        <translation>Le nom de fichier contient des caractères non valides</translation>
    </message>
    <message>
        <source>Source file does not exist</source>
        <translation>Le fichier source n’existe pas</translation>
    </message>
    <message>
        <source>The name is unchanged</source>
        <translation>Le nom n’a pas changé</translation>
    </message>
    <message>
        <source>A file with that name already exists</source>
        <translation>Un fichier portant ce nom existe déjà</translation>
    </message>
    <message>
        <source>The paired video name already exists</source>
        <translation>Le nom de la vidéo associée existe déjà</translation>
    </message>
    <message>
        <source>Could not rename the file. Check permissions and whether it is in use.</source>
        <translation>Impossible de renommer le fichier. Vérifiez les autorisations et s’il est en cours d’utilisation.</translation>
    </message>
    <message>
        <source>Could not rename the paired video. Check permissions and whether it is in use.</source>
        <translation>Impossible de renommer la vidéo associée. Vérifiez les autorisations et si elle est en cours d’utilisation.</translation>
    </message>
    <message>
        <source>Could not rename the paired video, and the file could not get its former name back. It keeps its new name.</source>
        <translation>Impossible de renommer la vidéo associée, et le fichier n’a pas pu reprendre son ancien nom. Il garde son nouveau nom.</translation>
    </message>
</context>
<context>
    <name>MacWindowChrome</name>
    <message>
        <source>Open</source>
        <translation>Ouvrir</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Look in:</source>
        <translation>Regarder dans :</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Nom :</translation>
    </message>
    <message>
        <source>Show:</source>
        <translation>Afficher :</translation>
    </message>
    <message>
        <source>Supported files</source>
        <translation>Fichiers pris en charge</translation>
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
