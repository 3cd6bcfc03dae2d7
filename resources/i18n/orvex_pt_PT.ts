<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_PT">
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
<context>
    <name>SecretStore</name>
    <message>
        <source>The key could not be saved in the system keyring. It is kept only until Orvex quits.</source>
        <translation>Não foi possível guardar a chave no porta-chaves do sistema. Só será mantida até o Orvex ser fechado.</translation>
    </message>
</context>
<context>
    <name>ViewerWelcomePage</name>
    <message>
        <source>Drop images, videos or a folder here to start browsing</source>
        <translation>Largue aqui imagens, vídeos ou uma pasta para começar a navegar</translation>
    </message>
    <message>
        <source>Open file or folder</source>
        <translation>Abrir ficheiro ou pasta</translation>
    </message>
</context>
</TS>
