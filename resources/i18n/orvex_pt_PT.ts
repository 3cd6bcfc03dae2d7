<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_PT">
<context>
    <name>ImagePreviewLabel</name>
    <message>
        <source>Loading image</source>
        <translation>A carregar imagem</translation>
    </message>
    <message>
        <source>Show in folder</source>
        <translation>Mostrar na pasta</translation>
    </message>
    <message>
        <source>Copy selected text</source>
        <translation>Copiar texto selecionado</translation>
    </message>
    <message>
        <source>Copy all text</source>
        <translation>Copiar todo o texto</translation>
    </message>
    <message>
        <source>Save image as…</source>
        <translation>Guardar imagem como…</translation>
    </message>
    <message>
        <source>Open in Preview</source>
        <translation>Abrir na Pré-visualização</translation>
    </message>
    <message>
        <source>Open containing folder</source>
        <translation>Abrir pasta que contém</translation>
    </message>
    <message>
        <source>Copy image</source>
        <translation>Copiar imagem</translation>
    </message>
    <message>
        <source>Fit to window</source>
        <translation>Ajustar à janela</translation>
    </message>
    <message>
        <source>Actual size</source>
        <translation>Tamanho real</translation>
    </message>
    <message>
        <source>Rotate left</source>
        <translation>Rodar para a esquerda</translation>
    </message>
    <message>
        <source>Rotate right</source>
        <translation>Rodar para a direita</translation>
    </message>
    <message>
        <source>Open an image or folder, or drop an image here to view</source>
        <translation>Abra uma imagem ou pasta, ou largue uma imagem aqui para a ver</translation>
    </message>
    <message>
        <source>Play animation</source>
        <translation>Reproduzir animação</translation>
    </message>
    <message>
        <source>Pause animation</source>
        <translation>Pausar animação</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copiar</translation>
    </message>
    <message>
        <source>Save as</source>
        <translation>Guardar como</translation>
    </message>
    <message>
        <source>Export current frame</source>
        <translation>Exportar fotograma atual</translation>
    </message>
    <message>
        <source>Export original video</source>
        <translation>Exportar vídeo original</translation>
    </message>
    <message>
        <source>Image information</source>
        <translation>Informações da imagem</translation>
    </message>
    <message>
        <source>Extract text</source>
        <translation>Extrair texto</translation>
    </message>
    <message>
        <source>Translate</source>
        <translation>Traduzir</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Mudar o nome</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Eliminar</translation>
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
