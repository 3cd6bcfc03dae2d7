<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_PT">
<context>
    <name>AssociationActions</name>
    <message>
        <source>PNG image</source>
        <translation>Imagem PNG</translation>
    </message>
    <message>
        <source>JPEG image</source>
        <translation>Imagem JPEG</translation>
    </message>
    <message>
        <source>Bitmap image</source>
        <translation>Imagem bitmap</translation>
    </message>
    <message>
        <source>GIF image</source>
        <translation>Imagem GIF</translation>
    </message>
    <message>
        <source>WebP image</source>
        <translation>Imagem WebP</translation>
    </message>
    <message>
        <source>TIFF image</source>
        <translation>Imagem TIFF</translation>
    </message>
    <message>
        <source>SVG vector image</source>
        <translation>Imagem vetorial SVG</translation>
    </message>
    <message>
        <source>iPhone Live Photo</source>
        <translation>Live Photo do iPhone</translation>
    </message>
    <message>
        <source>HEIC photo</source>
        <translation>Fotografia HEIC</translation>
    </message>
    <message>
        <source>HEIF photo</source>
        <translation>Fotografia HEIF</translation>
    </message>
    <message>
        <source>HIF photo</source>
        <translation>Fotografia HIF</translation>
    </message>
    <message>
        <source>AVIF image</source>
        <translation>Imagem AVIF</translation>
    </message>
    <message>
        <source>MP4 video</source>
        <translation>Vídeo MP4</translation>
    </message>
    <message>
        <source>M4V video</source>
        <translation>Vídeo M4V</translation>
    </message>
    <message>
        <source>MOV video</source>
        <translation>Vídeo MOV</translation>
    </message>
    <message>
        <source>MKV video</source>
        <translation>Vídeo MKV</translation>
    </message>
    <message>
        <source>WebM video</source>
        <translation>Vídeo WebM</translation>
    </message>
    <message>
        <source>AVI video</source>
        <translation>Vídeo AVI</translation>
    </message>
    <message>
        <source>WMV video</source>
        <translation>Vídeo WMV</translation>
    </message>
    <message>
        <source>Not applied</source>
        <translation>Não aplicado</translation>
    </message>
    <message>
        <source>Use system settings</source>
        <translation>Utilize as definições do sistema</translation>
    </message>
    <message>
        <source>Setting failed</source>
        <translation>Falha ao definir</translation>
    </message>
    <message>
        <source>Run the packaged Orvex.app from Applications to configure file associations.</source>
        <translation>Execute a Orvex.app empacotada a partir de Aplicações para configurar as associações de ficheiros.</translation>
    </message>
    <message>
        <source>macOS did not apply the change; this format is still opened by %1. You can change it in Finder → Get Info → Open with → Change All.</source>
        <translation>O macOS não aplicou a alteração; este formato continua a abrir com %1. Pode alterá-lo no Finder → Obter informações → Abrir com → Alterar tudo.</translation>
    </message>
    <message>
        <source>macOS did not apply the change. You can change it in Finder → Get Info → Open with → Change All.</source>
        <translation>O macOS não aplicou a alteração. Pode alterá-lo no Finder → Obter informações → Abrir com → Alterar tudo.</translation>
    </message>
    <message>
        <source>Start Orvex from its program folder (Orvex.app) to configure file associations.</source>
        <translation>Inicie o Orvex a partir da pasta do programa (Orvex.app) para configurar as associações de ficheiros.</translation>
    </message>
    <message>
        <source>The desktop did not apply the change; this format is still opened by %1. You can change it in your desktop&apos;s default applications settings or in the file manager&apos;s “Open With” dialog.</source>
        <translation>O ambiente de trabalho não aplicou a alteração; este formato continua a abrir com %1. Pode alterá-lo nas aplicações predefinidas do ambiente de trabalho ou na caixa «Abrir com» do gestor de ficheiros.</translation>
    </message>
    <message>
        <source>The desktop did not apply the change. You can change it in your desktop&apos;s default applications settings or in the file manager&apos;s “Open With” dialog.</source>
        <translation>O ambiente de trabalho não aplicou a alteração. Pode alterá-la nas aplicações predefinidas do ambiente de trabalho ou na caixa «Abrir com» do gestor de ficheiros.</translation>
    </message>
    <message>
        <source>it is not a regular file but a named pipe, a socket or a device</source>
        <translation>não é um ficheiro normal, mas um pipe com nome, um socket ou um dispositivo</translation>
    </message>
    <message>
        <source>it is too large to be a settings file</source>
        <translation>é demasiado grande para ser um ficheiro de definições</translation>
    </message>
    <message>
        <source>another program keeps it locked</source>
        <translation>outro programa mantém-no bloqueado</translation>
    </message>
    <message>
        <source>another program kept changing it</source>
        <translation>outro programa não parou de o alterar</translation>
    </message>
    <message>
        <source>it is a folder, not a file</source>
        <translation>é uma pasta, não um ficheiro</translation>
    </message>
    <message>
        <source>a file stands where its folder belongs</source>
        <translation>há um ficheiro onde devia estar a sua pasta</translation>
    </message>
    <message>
        <source>it or its folder is locked against changes (immutable)</source>
        <translation>o ficheiro ou a sua pasta estão protegidos contra alterações (immutable)</translation>
    </message>
    <message>
        <source>you have no permission to change it or its folder</source>
        <translation>não tem permissão para alterar o ficheiro ou a sua pasta</translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation>o disco está cheio</translation>
    </message>
    <message>
        <source>the disk is mounted read-only</source>
        <translation>o disco está montado só de leitura</translation>
    </message>
    <message>
        <source>The default applications could not be saved to %1: %2.</source>
        <translation>Não foi possível guardar as aplicações predefinidas em %1: %2.</translation>
    </message>
</context>
<context>
    <name>ColorPickerDialog</name>
    <message>
        <source>Accent color</source>
        <translation>Cor de destaque</translation>
    </message>
    <message>
        <source>Quick colors</source>
        <translation>Cores rápidas</translation>
    </message>
    <message>
        <source>Changes apply immediately</source>
        <translation>As alterações aplicam-se de imediato</translation>
    </message>
    <message>
        <source>Original</source>
        <translation>Original</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Concluído</translation>
    </message>
</context>
<context>
    <name>DesktopFiles</name>
    <message>
        <source>the file is no longer there</source>
        <translation>o ficheiro já não existe</translation>
    </message>
    <message>
        <source>the trash folder cannot be written</source>
        <translation>não é possível escrever na pasta do lixo</translation>
    </message>
    <message>
        <source>this drive has no trash folder that can be used</source>
        <translation>esta unidade não tem uma pasta do lixo que possa ser usada</translation>
    </message>
    <message>
        <source>the file cannot be taken out of its folder; check the folder&apos;s permissions</source>
        <translation>o ficheiro não pode ser retirado da sua pasta; verifique as permissões da pasta</translation>
    </message>
    <message>
        <source>the name is too long</source>
        <translation>o nome é demasiado longo</translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation>o disco está cheio</translation>
    </message>
    <message>
        <source>the trash already holds too many files with this name</source>
        <translation>o lixo já contém demasiados ficheiros com este nome</translation>
    </message>
    <message>
        <source>the drive is read-only</source>
        <translation>a unidade é só de leitura</translation>
    </message>
</context>
<context>
    <name>EditSaveDialog</name>
    <message>
        <source>Save your edits?</source>
        <translation>Guardar as alterações?</translation>
    </message>
    <message>
        <source>Overwrite the original image or save a separate copy.</source>
        <translation>Substituir a imagem original ou guardar uma cópia separada.</translation>
    </message>
    <message>
        <source>Discard changes</source>
        <translation>Descartar alterações</translation>
    </message>
    <message>
        <source>Keep editing</source>
        <translation>Continuar a editar</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>Substituir</translation>
    </message>
    <message>
        <source>This file was changed by another program since you began editing. Overwrite replaces that newer version.</source>
        <translation>Outro programa alterou este ficheiro desde que começou a editá-lo. Substituir apaga essa versão mais recente.</translation>
    </message>
    <message>
        <source>Overwrite newer file</source>
        <translation>Substituir a versão nova</translation>
    </message>
    <message>
        <source>Save as</source>
        <translation>Guardar como</translation>
    </message>
    <message>
        <source>%1 It cannot be overwritten: save a separate copy.</source>
        <extracomment>%1 is one sentence saying why the file cannot be overwritten.</extracomment>
        <translation>%1 Não pode ser substituído: guarde uma cópia separada.</translation>
    </message>
    <message>
        <source>Overwrite leaves out: %1.</source>
        <extracomment>%1 lists what the saved file would not hold, as the message after a save names it.</extracomment>
        <translation>Ao substituir, não é mantido: %1.</translation>
    </message>
    <message>
        <source>%1 Use Save as.</source>
        <extracomment>%1 is one sentence saying why the file cannot be overwritten.</extracomment>
        <translation>%1 Use Guardar como.</translation>
    </message>
</context>
<context>
    <name>FeedbackDialog</name>
    <message>
        <source>Problem report</source>
        <translation>Relatório de problema</translation>
    </message>
    <message>
        <source>Feature suggestion</source>
        <translation>Sugestão de funcionalidade</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Outro</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>Comentários</translation>
    </message>
    <message>
        <source>Tell us what could be better. Your feedback goes straight to the developer.</source>
        <translation>Diga-nos o que poderia ser melhor. Os seus comentários chegam diretamente ao programador.</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Tipo</translation>
    </message>
    <message>
        <source>Describe the problem or your suggestion...</source>
        <translation>Descreva o problema ou a sua sugestão...</translation>
    </message>
    <message>
        <source>Contact (optional) - so we can reply to you</source>
        <translation>Contacto (opcional) - para lhe podermos responder</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Send feedback</source>
        <translation>Enviar comentários</translation>
    </message>
    <message>
        <source>%1 / %2</source>
        <translation>%1 / %2</translation>
    </message>
    <message>
        <source>Sending...</source>
        <translation>A enviar...</translation>
    </message>
    <message>
        <source>Please write a few words first.</source>
        <translation>Escreva primeiro algumas palavras.</translation>
    </message>
    <message>
        <source>Please keep it within %1 characters.</source>
        <translation>Não ultrapasse os %1 caracteres.</translation>
    </message>
    <message>
        <source>Sending failed. Your text is kept as a draft on this device - please try again later.</source>
        <translation>Falha no envio. O seu texto fica guardado como rascunho neste dispositivo - tente novamente mais tarde.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fechar</translation>
    </message>
    <message>
        <source>Thank you - your feedback has been sent.</source>
        <translation>Obrigado - os seus comentários foram enviados.</translation>
    </message>
    <message>
        <source>This copy of Orvex has no feedback service configured, so feedback cannot be sent from it.</source>
        <translation>Esta cópia do Orvex não tem nenhum serviço de comentários configurado, por isso não é possível enviar comentários a partir dela.</translation>
    </message>
    <message>
        <source>A contact can be at most %1 characters long; anything longer is cut off.</source>
        <translation>Um contacto pode ter no máximo %1 caracteres; o que passar disso é cortado.</translation>
    </message>
</context>
<context>
    <name>FileAssociationSettings</name>
    <message>
        <source>System managed</source>
        <translation>Gerido pelo sistema</translation>
    </message>
    <message>
        <source>The system always keeps one default app for each format, so a whole section cannot be cleared. Use a row&apos;s “Change” to switch a format to another app.</source>
        <translation>O sistema mantém sempre uma aplicação predefinida para cada formato, pelo que não é possível limpar uma secção inteira. Use «Alterar» numa linha para mudar um formato para outra aplicação.</translation>
    </message>
    <message>
        <source>Setting…</source>
        <translation>A definir…</translation>
    </message>
    <message>
        <source>Updating default applications…</source>
        <translation>A atualizar as aplicações predefinidas…</translation>
    </message>
    <message>
        <source>Could not update default applications.</source>
        <translation>Não foi possível atualizar as aplicações predefinidas.</translation>
    </message>
    <message>
        <source>The list has been refreshed after the “Open with” choice for %1.</source>
        <translation>A lista foi atualizada após a escolha «Abrir com» para %1.</translation>
    </message>
    <message>
        <source>No change was made for %1.</source>
        <translation>Não foi feita nenhuma alteração para %1.</translation>
    </message>
    <message>
        <source>To change the app for %1, select a file in Finder → Get Info → Open with → Change All.</source>
        <translation>Para alterar a app de %1, selecione um ficheiro no Finder → Obter informações → Abrir com → Alterar tudo.</translation>
    </message>
    <message>
        <source>The desktop did not accept the change. To change the app for %1, use your desktop&apos;s default applications settings or the file manager&apos;s “Open With” dialog.</source>
        <translation>O ambiente de trabalho não aceitou a alteração. Para alterar a aplicação de %1, use as aplicações predefinidas do ambiente de trabalho ou a caixa «Abrir com» do gestor de ficheiros.</translation>
    </message>
    <message>
        <source>Cannot reveal the application.</source>
        <translation>Não é possível mostrar a aplicação.</translation>
    </message>
    <message>
        <source>Change default app</source>
        <translation>Alterar a app predefinida</translation>
    </message>
    <message>
        <source>The system always keeps one default app for each format, so a default cannot be set to “none”. To change the app for %1, select a file in Finder → Get Info → Open with → Change All.</source>
        <translation>O sistema mantém sempre uma app predefinida para cada formato, pelo que não pode ficar como «nenhuma». Para alterar a app de %1, selecione um ficheiro no Finder → Obter informações → Abrir com → Alterar tudo.</translation>
    </message>
    <message>
        <source>The system always keeps one default app for each format, so a default cannot be set to “none”. To change the app for %1, choose another one with “Open picker”, or use your desktop&apos;s default applications settings.</source>
        <translation>O sistema mantém sempre uma aplicação predefinida para cada formato, pelo que não pode ficar como «nenhuma». Para alterar a aplicação de %1, escolha outra com «Abrir seletor» ou use as aplicações predefinidas do ambiente de trabalho.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Open picker</source>
        <translation>Abrir seletor</translation>
    </message>
    <message>
        <source>Choose the default application to open %1 files:</source>
        <translation>Escolha a aplicação predefinida para abrir ficheiros %1:</translation>
    </message>
    <message>
        <source>Choose other app…</source>
        <translation>Escolher outra app…</translation>
    </message>
    <message>
        <source>Set as default app</source>
        <translation>Definir como app predefinida</translation>
    </message>
    <message>
        <source>Choose Application</source>
        <translation>Escolher aplicação</translation>
    </message>
    <message>
        <source>Current default</source>
        <translation>Predefinida atual</translation>
    </message>
    <message>
        <source>File associations</source>
        <translation>Associações de ficheiros</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Formato</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Tipo</translation>
    </message>
    <message>
        <source>Default application</source>
        <translation>Aplicação predefinida</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>Ação</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Atualizar</translation>
    </message>
    <message>
        <source>Image formats (%1)</source>
        <translation>Formatos de imagem (%1)</translation>
    </message>
    <message>
        <source>Video formats (%1)</source>
        <translation>Formatos de vídeo (%1)</translation>
    </message>
    <message>
        <source>A tick means Orvex is the current default for that format. Tick to set it right away. You can also select a file in Finder → Get Info → Open with → Change All. Only formats listed below are registered; video codecs depend on the system.</source>
        <translation>Um visto indica que o Orvex é a app predefinida atual para esse formato. Marque para a definir de imediato. Também pode selecionar um ficheiro no Finder → Obter informações → Abrir com → Alterar tudo. Só os formatos listados abaixo são registados; os codecs de vídeo dependem do sistema.</translation>
    </message>
    <message>
        <source>Show application in Finder</source>
        <translation>Mostrar a aplicação no Finder</translation>
    </message>
    <message>
        <source>Run the packaged .app to configure associations. Install it in Applications first.</source>
        <translation>Execute a .app empacotada para configurar as associações. Instale-a primeiro em Aplicações.</translation>
    </message>
    <message>
        <source>A tick means Orvex is the current default for that format. Tick to set it right away. You can also choose the default in your desktop&apos;s default applications settings or in the file manager&apos;s “Open With” dialog. Only formats listed below are registered; video codecs depend on the system.</source>
        <translation>Um visto indica que o Orvex é a aplicação predefinida atual para esse formato. Marque para a definir de imediato. Também a pode escolher nas aplicações predefinidas do ambiente de trabalho ou na caixa «Abrir com» do gestor de ficheiros. Só os formatos listados abaixo são registados; os codecs de vídeo dependem do sistema.</translation>
    </message>
    <message>
        <source>Show application in file manager</source>
        <translation>Mostrar a aplicação no gestor de ficheiros</translation>
    </message>
    <message>
        <source>Start Orvex from its program folder (Orvex.app) to configure associations.</source>
        <translation>Inicie o Orvex a partir da pasta do programa (Orvex.app) para configurar as associações.</translation>
    </message>
    <message>
        <source>Change ›</source>
        <translation>Alterar ›</translation>
    </message>
    <message>
        <source>Open system default settings</source>
        <translation>Abrir as predefinições do sistema</translation>
    </message>
    <message>
        <source>Change with “Open with”</source>
        <translation>Alterar com «Abrir com»</translation>
    </message>
    <message>
        <source>Welcome to Orvex</source>
        <translation>Bem-vindo ao Orvex</translation>
    </message>
    <message>
        <source>Installation complete. Use “Set as default app” to open images and videos with Orvex, or tick individual formats below. You can skip this and return to More → Settings → File associations later.</source>
        <translation>Instalação concluída. Use «Definir como app predefinida» para abrir imagens e vídeos com o Orvex, ou marque formatos individuais abaixo. Pode saltar este passo e voltar mais tarde em Mais → Definições → Associações de ficheiros.</translation>
    </message>
    <message>
        <source>Drag Orvex.app into Applications first, then quit this copy and launch the installed app. File associations will be offered there; do not associate files with a copy on the disk image.</source>
        <translation>Arraste primeiro o Orvex.app para Aplicações, depois feche esta cópia e abra a app instalada. As associações de ficheiros serão oferecidas aí; não associe ficheiros a uma cópia na imagem de disco.</translation>
    </message>
    <message>
        <source>Move the Orvex.app program folder into the Applications folder of your home folder first, then quit this copy and start the moved one. File associations will be offered there; do not associate files with a copy on a removable disk or in a download folder.</source>
        <translation>Mova primeiro a pasta do programa Orvex.app para a pasta Applications da sua pasta pessoal; depois feche esta cópia e inicie a que moveu. As associações de ficheiros serão oferecidas aí; não associe ficheiros a uma cópia num disco amovível ou numa pasta de transferências.</translation>
    </message>
    <message numerus="yes">
        <source>Updated %n format.</source>
        <translation>
            <numerusform>%n formato atualizado.</numerusform>
            <numerusform>%n formatos atualizados.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Updated %n formats.</source>
        <translation>
            <numerusform>%n formato atualizado.</numerusform>
            <numerusform>%n formatos atualizados.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n did not take effect: %1</source>
        <translation>
            <numerusform>%n não teve efeito: %1</numerusform>
            <numerusform>%n não tiveram efeito: %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Default application updated for %n format.</source>
        <translation>
            <numerusform>Aplicação predefinida atualizada para %n formato.</numerusform>
            <numerusform>Aplicação predefinida atualizada para %n formatos.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Default application updated for %n formats.</source>
        <translation>
            <numerusform>Aplicação predefinida atualizada para %n formato.</numerusform>
            <numerusform>Aplicação predefinida atualizada para %n formatos.</numerusform>
        </translation>
    </message>
    <message>
        <source>No file manager answered. The application is in %1.</source>
        <translation>Nenhum gestor de ficheiros respondeu. A aplicação está em %1.</translation>
    </message>
    <message>
        <source>Orvex (other copy: %1)</source>
        <translation>Orvex (outra cópia: %1)</translation>
    </message>
    <message>
        <source>No change was made.</source>
        <translation>Não foi feita nenhuma alteração.</translation>
    </message>
    <message>
        <source>Open formats in this copy?</source>
        <translation>Abrir os formatos com esta cópia?</translation>
    </message>
    <message>
        <source>Formats set to Orvex now open in another copy of Orvex (%1). After this change, every format set to Orvex will open in this copy (%2) instead.</source>
        <translation>Os formatos associados ao Orvex abrem agora noutra cópia do Orvex (%1). Depois desta alteração, todos os formatos associados ao Orvex passam a abrir nesta cópia (%2).</translation>
    </message>
    <message>
        <source>Use this copy</source>
        <translation>Usar esta cópia</translation>
    </message>
</context>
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
    <message>
        <source>File name is too long</source>
        <translation>O nome do ficheiro é demasiado longo</translation>
    </message>
</context>
<context>
    <name>FirstRunAssociationDialog</name>
    <message>
        <source>Make Orvex your default image viewer</source>
        <translation>Tornar o Orvex o seu visualizador de imagens predefinido</translation>
    </message>
    <message>
        <source>Ticked formats will open with Orvex when double-clicked; all are ticked by default. You can change this any time in Settings → File associations. This prompt appears only once.</source>
        <translation>Os formatos marcados abrem com o Orvex ao fazer duplo clique; todos vêm marcados. Pode alterar isto a qualquer momento em Definições → Associações de ficheiros. Este aviso só aparece uma vez.</translation>
    </message>
    <message>
        <source>Image formats (%1)</source>
        <translation>Formatos de imagem (%1)</translation>
    </message>
    <message>
        <source>Video formats (%1)</source>
        <translation>Formatos de vídeo (%1)</translation>
    </message>
    <message>
        <source>Unticked formats are left unchanged</source>
        <translation>Os formatos não marcados ficam inalterados</translation>
    </message>
    <message>
        <source>Not now</source>
        <translation>Agora não</translation>
    </message>
    <message>
        <source>Set as default</source>
        <translation>Definir como predefinida</translation>
    </message>
    <message>
        <source>Setup complete</source>
        <translation>Configuração concluída</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Concluído</translation>
    </message>
    <message>
        <source>Open system settings</source>
        <translation>Abrir as definições do sistema</translation>
    </message>
    <message>
        <source>Select none</source>
        <translation>Não selecionar nenhum</translation>
    </message>
    <message>
        <source>Signature format</source>
        <translation>Formato de destaque</translation>
    </message>
    <message>
        <source>Select all</source>
        <translation>Selecionar todos</translation>
    </message>
    <message>
        <source>Setting…</source>
        <translation>A definir…</translation>
    </message>
    <message>
        <source>Setting defaults did not finish. Nothing was changed; you can try again later in Settings → File associations.</source>
        <translation>A definição das predefinições não terminou. Nada foi alterado; pode tentar de novo mais tarde em Definições → Associações de ficheiros.</translation>
    </message>
    <message>
        <source>Run the packaged Orvex.app from Applications to configure file associations.</source>
        <translation>Execute a Orvex.app empacotada a partir de Aplicações para configurar as associações de ficheiros.</translation>
    </message>
    <message>
        <source>Start Orvex from its program folder (Orvex.app) to configure file associations.</source>
        <translation>Inicie o Orvex a partir da pasta do programa (Orvex.app) para configurar as associações de ficheiros.</translation>
    </message>
    <message>
        <source>Of %1 formats, %2 now open with Orvex. The remaining %3 could not be updated automatically; you can change them in Settings → File associations or Finder → Get Info → Open with → Change All.</source>
        <translation>De %1 formatos, %2 abrem agora com o Orvex. Os restantes %3 não puderam ser atualizados automaticamente; pode alterá-los em Definições → Associações de ficheiros ou no Finder → Obter informações → Abrir com → Alterar tudo.</translation>
    </message>
    <message>
        <source>Set as default (%1)</source>
        <translation>Definidos como predefinidos (%1)</translation>
    </message>
    <message>
        <source>Not applied (%1)</source>
        <translation>Não aplicados (%1)</translation>
    </message>
    <message numerus="yes">
        <source>%n format now opens with Orvex when double-clicked.</source>
        <translation>
            <numerusform>%n formato abre agora com o Orvex ao fazer duplo clique.</numerusform>
            <numerusform>Os %n formatos abrem agora com o Orvex ao fazer duplo clique.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>All %n formats now open with Orvex when double-clicked.</source>
        <translation>
            <numerusform>%n formato abre agora com o Orvex ao fazer duplo clique.</numerusform>
            <numerusform>Os %n formatos abrem agora com o Orvex ao fazer duplo clique.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n format now opens with Orvex.</source>
        <translation>
            <numerusform>%n formato abre agora com o Orvex.</numerusform>
            <numerusform>%n formatos abrem agora com o Orvex.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n formats now open with Orvex.</source>
        <translation>
            <numerusform>%n formato abre agora com o Orvex.</numerusform>
            <numerusform>%n formatos abrem agora com o Orvex.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n format could not be updated automatically; you can change it in Settings → File associations or in your desktop&apos;s default applications settings.</source>
        <translation>
            <numerusform>%n formato não pôde ser atualizado automaticamente; pode alterá-lo em Definições → Associações de ficheiros ou nas aplicações predefinidas do ambiente de trabalho.</numerusform>
            <numerusform>%n formatos não puderam ser atualizados automaticamente; pode alterá-los em Definições → Associações de ficheiros ou nas aplicações predefinidas do ambiente de trabalho.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n formats could not be updated automatically; you can change them in Settings → File associations or in your desktop&apos;s default applications settings.</source>
        <translation>
            <numerusform>%n formato não pôde ser atualizado automaticamente; pode alterá-lo em Definições → Associações de ficheiros ou nas aplicações predefinidas do ambiente de trabalho.</numerusform>
            <numerusform>%n formatos não puderam ser atualizados automaticamente; pode alterá-los em Definições → Associações de ficheiros ou nas aplicações predefinidas do ambiente de trabalho.</numerusform>
        </translation>
    </message>
    <message>
        <source>Setup failed</source>
        <translation>A configuração falhou</translation>
    </message>
    <message>
        <source>Setup incomplete</source>
        <translation>Configuração incompleta</translation>
    </message>
</context>
<context>
    <name>ImageEditorWidget</name>
    <message>
        <source>Save edited image as</source>
        <translation>Guardar imagem editada como</translation>
    </message>
    <message>
        <source>Save failed</source>
        <translation>Falha ao guardar</translation>
    </message>
    <message>
        <source>Another program changed this file while it was being saved, so it was not overwritten. Your edits are still open.</source>
        <translation>Outro programa alterou este ficheiro enquanto era guardado, por isso não foi substituído. As suas edições continuam abertas.</translation>
    </message>
    <message>
        <source>Rectangle</source>
        <translation>Retângulo</translation>
    </message>
    <message>
        <source>Ellipse</source>
        <translation>Elipse</translation>
    </message>
    <message>
        <source>Arrow</source>
        <translation>Seta</translation>
    </message>
    <message>
        <source>Pen</source>
        <translation>Caneta</translation>
    </message>
    <message>
        <source>Mosaic</source>
        <translation>Mosaico</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Texto</translation>
    </message>
    <message>
        <source>Crop</source>
        <translation>Recortar</translation>
    </message>
    <message>
        <source>Copy edited image</source>
        <translation>Copiar imagem editada</translation>
    </message>
    <message>
        <source>Fit to window · Scroll to zoom, Space or middle button to pan</source>
        <translation>Ajustar à janela · Deslize para ampliar, Espaço ou botão do meio para deslocar</translation>
    </message>
    <message>
        <source>Small</source>
        <translation>Pequeno</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>Médio</translation>
    </message>
    <message>
        <source>Large</source>
        <translation>Grande</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Concluído</translation>
    </message>
    <message>
        <source>Free</source>
        <translation>Livre</translation>
    </message>
    <message>
        <source>Original</source>
        <translation>Original</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Aplicar</translation>
    </message>
    <message>
        <source>Saving…</source>
        <translation>A guardar…</translation>
    </message>
    <message>
        <source>comment</source>
        <translation>comentário</translation>
    </message>
    <message>
        <source>Undo · %1</source>
        <comment>%1 is the undo key, such as Ctrl+Z</comment>
        <translation>Anular · %1</translation>
    </message>
    <message>
        <source>colour profile</source>
        <translation>perfil de cor</translation>
    </message>
    <message>
        <source>text %1</source>
        <translation>texto %1</translation>
    </message>
    <message>
        <source>text</source>
        <translation>texto</translation>
    </message>
    <message>
        <source>Not kept, as this file type cannot hold it: %1.</source>
        <translation>Não mantido, porque este tipo de ficheiro não o pode conter: %1.</translation>
    </message>
    <message>
        <source>metadata</source>
        <translation>metadados</translation>
    </message>
    <message>
        <source>Not kept, as it is damaged: %1.</source>
        <translation>Não mantido, porque está danificado: %1.</translation>
    </message>
    <message>
        <source>Colours are stored with 8 bits per channel; the original had 16.</source>
        <translation>As cores são guardadas com 8 bits por canal; o original tinha 16.</translation>
    </message>
    <message>
        <source>Image saved.</source>
        <translation>Imagem guardada.</translation>
    </message>
    <message>
        <source>Photoshop resources</source>
        <translation>recursos do Photoshop</translation>
    </message>
    <message>
        <source>extended XMP</source>
        <translation>XMP estendido</translation>
    </message>
    <message>
        <source>thumbnail</source>
        <translation>miniatura</translation>
    </message>
    <message>
        <source>unedited picture</source>
        <translation>imagem não editada</translation>
    </message>
    <message>
        <source>depth map</source>
        <translation>mapa de profundidade</translation>
    </message>
    <message>
        <source>Photoshop paths</source>
        <translation>demarcadores do Photoshop</translation>
    </message>
    <message>
        <source>the regions cut away, such as named faces</source>
        <translation>as regiões cortadas, como rostos com nome</translation>
    </message>
    <message>
        <source>the panorama layout</source>
        <translation>a disposição do panorama</translation>
    </message>
    <message>
        <source>the IPTC preview</source>
        <translation>a pré-visualização IPTC</translation>
    </message>
    <message>
        <source>the preview in the maker notes</source>
        <translation>a pré-visualização nas notas do fabricante</translation>
    </message>
    <message>
        <source>the pictures in the maker segments</source>
        <translation>as imagens nos segmentos do fabricante</translation>
    </message>
    <message>
        <source>parts of the maker notes</source>
        <translation>partes das notas do fabricante</translation>
    </message>
    <message>
        <source>parts of the EXIF</source>
        <translation>partes dos dados EXIF</translation>
    </message>
    <message>
        <source>the keywords</source>
        <translation>as palavras-chave</translation>
    </message>
    <message>
        <source>the description</source>
        <translation>a descrição</translation>
    </message>
    <message>
        <source>the title</source>
        <translation>o título</translation>
    </message>
    <message>
        <source>the user comment</source>
        <translation>o comentário do utilizador</translation>
    </message>
    <message>
        <source>the comment</source>
        <translation>o comentário</translation>
    </message>
    <message>
        <source>the %1 field %2</source>
        <translation>o campo %1 %2</translation>
    </message>
    <message>
        <source>the content credentials</source>
        <translation>as credenciais de conteúdo</translation>
    </message>
    <message>
        <source>another copy of the picture found in the file</source>
        <translation>outra cópia da imagem encontrada no ficheiro</translation>
    </message>
    <message>
        <source>Not kept, as the editor writes it only into JPEG and PNG files: %1.</source>
        <translation>Não mantido, porque o editor só o escreve em ficheiros JPEG e PNG: %1.</translation>
    </message>
    <message>
        <source>Left out, as it no longer matches the edited picture: %1.</source>
        <translation>Omitido, porque já não corresponde à imagem editada: %1.</translation>
    </message>
    <message>
        <source>Colours are stored as RGB, without the original&apos;s CMYK colour profile.</source>
        <translation>As cores são guardadas em RGB, sem o perfil de cor CMYK do original.</translation>
    </message>
    <message>
        <source>Colours are stored as RGB, without the original&apos;s colour profile.</source>
        <translation>As cores são guardadas em RGB, sem o perfil de cor do original.</translation>
    </message>
    <message>
        <source>Not kept: page 2 of the TIFF; only the first page was saved.</source>
        <translation>Não mantido: a página 2 do TIFF; só a primeira página foi guardada.</translation>
    </message>
    <message>
        <source>Not kept: pages 2–%1 of the TIFF; only the first page was saved.</source>
        <translation>Não mantido: as páginas 2–%1 do TIFF; só a primeira página foi guardada.</translation>
    </message>
    <message>
        <source>Not kept: the animation (%1 frames); the first frame was saved.</source>
        <translation>Não mantido: a animação (%1 fotogramas); foi guardado o primeiro fotograma.</translation>
    </message>
    <message>
        <source>Not kept: the CMYK ink values and the CMYK colour profile; colours are stored as RGB.</source>
        <translation>Não mantido: os valores de tinta CMYK e o perfil de cor CMYK; as cores são guardadas em RGB.</translation>
    </message>
    <message>
        <source>Not kept: the CMYK ink values; colours are stored as RGB.</source>
        <translation>Não mantido: os valores de tinta CMYK; as cores são guardadas em RGB.</translation>
    </message>
    <message>
        <source>Not kept, as the file system refused them: the file&apos;s attributes %1.</source>
        <translation>Não mantidos, porque o sistema de ficheiros os recusou: os atributos do ficheiro %1.</translation>
    </message>
    <message>
        <source>Not kept: the file&apos;s group %1; the file now belongs to your own group.</source>
        <translation>Não mantido: o grupo %1 do ficheiro; o ficheiro pertence agora ao seu próprio grupo.</translation>
    </message>
    <message>
        <source>This name now leads to another file, so nothing was written. Your edits are still open.</source>
        <translation>Este nome leva agora a outro ficheiro, por isso nada foi escrito. As suas edições continuam abertas.</translation>
    </message>
    <message>
        <source>maker segments</source>
        <translation>segmentos do fabricante</translation>
    </message>
    <message>
        <source>the second picture stored after the photo (an HDR gain map)</source>
        <translation>a segunda imagem guardada após a fotografia (um mapa de ganho HDR)</translation>
    </message>
    <message>
        <source>the second picture stored after the photo</source>
        <translation>a segunda imagem guardada após a fotografia</translation>
    </message>
    <message>
        <source>the pictures stored after the photo that its index does not list</source>
        <translation>as imagens guardadas após a fotografia que o seu índice não enumera</translation>
    </message>
    <message>
        <source>the pictures in the maker&apos;s data stored after the photo</source>
        <translation>as imagens nos dados do fabricante guardados após a fotografia</translation>
    </message>
    <message>
        <source>the video stored after the photo</source>
        <translation>o vídeo guardado após a fotografia</translation>
    </message>
    <message>
        <source>the data stored after the picture</source>
        <translation>os dados guardados após a imagem</translation>
    </message>
    <message>
        <source>Not kept: %1.</source>
        <translation>Não mantido: %1.</translation>
    </message>
    <message>
        <source>%1 Save the edit under another name.</source>
        <extracomment>%1 is one sentence saying why the file cannot be replaced.</extracomment>
        <translation>%1 Guarde a edição com outro nome.</translation>
    </message>
    <message>
        <source>the second EXIF block</source>
        <translation>o segundo bloco EXIF</translation>
    </message>
    <message>
        <source>the XMP&apos;s description of what is stored after the photo</source>
        <translation>a descrição XMP do que está guardado após a fotografia</translation>
    </message>
    <message>
        <source>Not kept, as a file holds only one EXIF block: %1.</source>
        <translation>Não mantido, porque um ficheiro contém apenas um bloco EXIF: %1.</translation>
    </message>
    <message>
        <source>Not kept, as the file does not hold what it describes: %1.</source>
        <translation>Não mantido, porque o ficheiro não contém o que descreve: %1.</translation>
    </message>
    <message>
        <source>Left out, as it held a picture: %1.</source>
        <extracomment>%1 lists text fields of the photo&apos;s metadata (its keywords, its description) that went whole or in part.</extracomment>
        <translation>Omitido, porque continha uma imagem: %1.</translation>
    </message>
</context>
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
    <message>
        <source>Open in default application</source>
        <translation>Abrir na aplicação predefinida</translation>
    </message>
</context>
<context>
    <name>ImageTranslation</name>
    <message>
        <source>Cancelled</source>
        <translation>Cancelado</translation>
    </message>
    <message>
        <source>Missing source image</source>
        <translation>Falta a imagem de origem</translation>
    </message>
    <message>
        <source>Insufficient memory</source>
        <translation>Memória insuficiente</translation>
    </message>
    <message>
        <source>Expected JSON with a regions array</source>
        <translation>Era esperado um JSON com uma lista «regions»</translation>
    </message>
    <message>
        <source>Invalid translated text</source>
        <translation>Texto traduzido inválido</translation>
    </message>
    <message>
        <source>Translation too large</source>
        <translation>Tradução demasiado grande</translation>
    </message>
    <message>
        <source>Invalid OCR region ID</source>
        <translation>ID de região OCR inválido</translation>
    </message>
    <message>
        <source>Duplicate OCR region ID</source>
        <translation>ID de região OCR duplicado</translation>
    </message>
    <message>
        <source>Missing region box</source>
        <translation>Falta a caixa da região</translation>
    </message>
    <message>
        <source>Invalid region box</source>
        <translation>Caixa de região inválida</translation>
    </message>
    <message>
        <source>Region box outside image</source>
        <translation>Caixa de região fora da imagem</translation>
    </message>
    <message>
        <source>Region too small</source>
        <translation>Região demasiado pequena</translation>
    </message>
    <message>
        <source>No translatable regions</source>
        <translation>Não há regiões traduzíveis</translation>
    </message>
</context>
<context>
    <name>ImageViewerToolBar</name>
    <message>
        <source>Open folder</source>
        <translation>Abrir pasta</translation>
    </message>
    <message>
        <source>Open file or folder</source>
        <translation>Abrir ficheiro ou pasta</translation>
    </message>
    <message>
        <source>Previous image</source>
        <translation>Imagem anterior</translation>
    </message>
    <message>
        <source>Next image</source>
        <translation>Imagem seguinte</translation>
    </message>
    <message>
        <source>Show/hide thumbnails</source>
        <translation>Mostrar/ocultar miniaturas</translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation>Reduzir</translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation>Ampliar</translation>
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
        <source>Extract text</source>
        <translation>Extrair texto</translation>
    </message>
    <message>
        <source>Copy recognized text</source>
        <translation>Copiar texto reconhecido</translation>
    </message>
    <message>
        <source>Edit image</source>
        <translation>Editar imagem</translation>
    </message>
    <message>
        <source>Translate image</source>
        <translation>Traduzir imagem</translation>
    </message>
    <message>
        <source>Save image as</source>
        <translation>Guardar imagem como</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Definições</translation>
    </message>
    <message>
        <source>More tools</source>
        <translation>Mais ferramentas</translation>
    </message>
    <message>
        <source>Delete file</source>
        <translation>Eliminar ficheiro</translation>
    </message>
    <message>
        <source>Switch to 1:1</source>
        <translation>Mudar para 1:1</translation>
    </message>
    <message>
        <source>Fit to window</source>
        <translation>Ajustar à janela</translation>
    </message>
    <message>
        <source>Save video as</source>
        <translation>Guardar vídeo como</translation>
    </message>
</context>
<context>
    <name>ImageViewerWidget</name>
    <message>
        <source>No image opened</source>
        <translation>Nenhuma imagem aberta</translation>
    </message>
    <message>
        <source>Previous image</source>
        <translation>Imagem anterior</translation>
    </message>
    <message>
        <source>Next image</source>
        <translation>Imagem seguinte</translation>
    </message>
    <message>
        <source>Pause · Space</source>
        <translation>Pausa · Espaço</translation>
    </message>
    <message>
        <source>Play / replay · Space</source>
        <translation>Reproduzir / repetir · Espaço</translation>
    </message>
    <message>
        <source>Previous frame</source>
        <translation>Fotograma anterior</translation>
    </message>
    <message>
        <source>Next frame</source>
        <translation>Fotograma seguinte</translation>
    </message>
    <message>
        <source>Drag to move · double-click to reset</source>
        <translation>Arraste para mover · duplo clique para repor</translation>
    </message>
    <message>
        <source>Drag to choose a frame</source>
        <translation>Arraste para escolher um fotograma</translation>
    </message>
    <message>
        <source>Frame %1</source>
        <translation>Fotograma %1</translation>
    </message>
    <message numerus="yes">
        <source>OCR done: %n line</source>
        <translation>
            <numerusform>Reconhecimento concluído: %n linha</numerusform>
            <numerusform>Reconhecimento concluído: %n linhas</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>OCR done: %n lines</source>
        <translation>
            <numerusform>Reconhecimento concluído: %n linha</numerusform>
            <numerusform>Reconhecimento concluído: %n linhas</numerusform>
        </translation>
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
    <name>MainWindow</name>
    <message>
        <source>This file is open, but macOS has not allowed browsing its folder.</source>
        <translation>Este ficheiro está aberto, mas o macOS não permitiu navegar na sua pasta.</translation>
    </message>
    <message>
        <source>Select folder…</source>
        <translation>Selecionar pasta…</translation>
    </message>
    <message>
        <source>Already the first image</source>
        <translation>Já é a primeira imagem</translation>
    </message>
    <message>
        <source>Already the last image</source>
        <translation>Já é a última imagem</translation>
    </message>
    <message>
        <source>Check for updates…</source>
        <translation>Procurar atualizações…</translation>
    </message>
    <message>
        <source>Keep window on top</source>
        <translation>Manter a janela à frente</translation>
    </message>
    <message>
        <source>View original</source>
        <translation>Ver original</translation>
    </message>
    <message>
        <source>View translation</source>
        <translation>Ver tradução</translation>
    </message>
    <message>
        <source>Save translated image…</source>
        <translation>Guardar imagem traduzida…</translation>
    </message>
    <message>
        <source>Translate image</source>
        <translation>Traduzir imagem</translation>
    </message>
    <message>
        <source>Copy all</source>
        <translation>Copiar tudo</translation>
    </message>
    <message>
        <source>No text yet</source>
        <translation>Ainda sem texto</translation>
    </message>
    <message>
        <source>Recognize</source>
        <translation>Reconhecer</translation>
    </message>
    <message>
        <source>Translate</source>
        <translation>Traduzir</translation>
    </message>
    <message>
        <source>Local OCR text will appear here.</source>
        <translation>O texto do OCR local aparecerá aqui.</translation>
    </message>
    <message>
        <source>Translate to generate an image with translated text in place.</source>
        <translation>Traduza para gerar uma imagem com o texto traduzido no lugar.</translation>
    </message>
    <message>
        <source>Local extraction is offline. AI actions send the image and recognized text.</source>
        <translation>A extração local funciona offline. As ações de IA enviam a imagem e o texto reconhecido.</translation>
    </message>
    <message>
        <source>AI Polish</source>
        <translation>Polir com IA</translation>
    </message>
    <message>
        <source>AI Recognize</source>
        <translation>Reconhecer com IA</translation>
    </message>
    <message>
        <source>Translate again</source>
        <translation>Traduzir novamente</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Definições</translation>
    </message>
    <message>
        <source>Open image / video</source>
        <translation>Abrir imagem / vídeo</translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation>Abrir pasta</translation>
    </message>
    <message>
        <source>Open file or folder</source>
        <translation>Abrir ficheiro ou pasta</translation>
    </message>
    <message>
        <source>Open containing folder</source>
        <translation>Abrir a pasta que o contém</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>Comentários</translation>
    </message>
    <message>
        <source>Open this folder</source>
        <translation>Abrir esta pasta</translation>
    </message>
    <message>
        <source>Source file is incomplete. Available pixels are shown; missing data requires the original file.</source>
        <translation>O ficheiro de origem está incompleto. São mostrados os píxeis disponíveis; os dados em falta exigem o ficheiro original.</translation>
    </message>
    <message>
        <source>Incomplete source file. Save As preserves its original bytes.</source>
        <translation>Ficheiro de origem incompleto. «Guardar como» preserva os seus bytes originais.</translation>
    </message>
    <message>
        <source>Source file is damaged. Part of its picture could not be read and is shown grey; edits can only be saved as a copy.</source>
        <translation>O ficheiro de origem está danificado. Uma parte da imagem não pôde ser lida e é mostrada a cinzento; as edições só podem ser guardadas como cópia.</translation>
    </message>
    <message>
        <source>Damaged source file. Overwriting it would lose what could not be read.</source>
        <translation>Ficheiro de origem danificado. Substituí-lo perderia o que não pôde ser lido.</translation>
    </message>
    <message>
        <source>No readable text found. For small or blurry text, try a close-up image or AI recognition.</source>
        <translation>Não foi encontrado texto legível. Para texto pequeno ou desfocado, experimente uma imagem mais próxima ou o reconhecimento com IA.</translation>
    </message>
    <message>
        <source>No images</source>
        <translation>Sem imagens</translation>
    </message>
    <message>
        <source>This folder has no supported images or videos.</source>
        <translation>Esta pasta não contém imagens nem vídeos suportados.</translation>
    </message>
    <message>
        <source>Cannot open %1</source>
        <translation>Não é possível abrir %1</translation>
    </message>
    <message>
        <source>OCR recognizing...</source>
        <translation>A reconhecer com OCR...</translation>
    </message>
    <message>
        <source>OCR recognizing</source>
        <translation>A reconhecer com OCR</translation>
    </message>
    <message>
        <source>Cached OCR failed</source>
        <translation>O OCR em cache falhou</translation>
    </message>
    <message>
        <source>OCR failed</source>
        <translation>O OCR falhou</translation>
    </message>
    <message>
        <source>Quorvelind engine is not bundled in this build.</source>
        <translation>O motor Quorvelind não está incluído nesta compilação.</translation>
    </message>
    <message>
        <source>Could not create OCR engine: %1</source>
        <translation>Não foi possível criar o motor de OCR: %1</translation>
    </message>
    <message>
        <source>Recognition failed</source>
        <translation>O reconhecimento falhou</translation>
    </message>
    <message>
        <source>Cached OCR</source>
        <translation>OCR em cache</translation>
    </message>
    <message>
        <source>Recognition done</source>
        <translation>Reconhecimento concluído</translation>
    </message>
    <message>
        <source>%1: %2 lines</source>
        <translation>%1: %2 linhas</translation>
    </message>
    <message>
        <source>Result copied to clipboard</source>
        <translation>Resultado copiado para a área de transferência</translation>
    </message>
    <message>
        <source>Text copied</source>
        <translation>Texto copiado</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Idioma</translation>
    </message>
    <message>
        <source>Language changes apply immediately and are saved for next launch.</source>
        <translation>As alterações de idioma aplicam-se de imediato e ficam guardadas para o próximo arranque.</translation>
    </message>
    <message>
        <source>Live Photos</source>
        <translation>Live Photos</translation>
    </message>
    <message>
        <source>Merge same-name photos and short videos</source>
        <translation>Juntar fotografias e vídeos curtos com o mesmo nome</translation>
    </message>
    <message>
        <source>AI Service</source>
        <translation>Serviço de IA</translation>
    </message>
    <message>
        <source>Configure an OpenAI Chat Completions compatible vision service</source>
        <translation>Configure um serviço de visão compatível com OpenAI Chat Completions</translation>
    </message>
    <message>
        <source>Text model</source>
        <translation>Modelo de texto</translation>
    </message>
    <message>
        <source>Vision model</source>
        <translation>Modelo de visão</translation>
    </message>
    <message>
        <source>Translate to</source>
        <translation>Traduzir para</translation>
    </message>
    <message>
        <source>Follow UI language</source>
        <translation>Idioma da interface</translation>
    </message>
    <message>
        <source>Chinese</source>
        <translation>Chinês</translation>
    </message>
    <message>
        <source>English</source>
        <translation>Inglês</translation>
    </message>
    <message>
        <source>Text model name</source>
        <translation>Nome do modelo de texto</translation>
    </message>
    <message>
        <source>Vision model name</source>
        <translation>Nome do modelo de visão</translation>
    </message>
    <message>
        <source>AI polish, recognition, or translation sends the current image and local OCR text to the configured service.</source>
        <translation>Polir, reconhecer ou traduzir com IA envia a imagem atual e o texto do OCR local para o serviço configurado.</translation>
    </message>
    <message>
        <source>You can test whether the current AI configuration works.</source>
        <translation>Pode testar se a configuração de IA atual funciona.</translation>
    </message>
    <message>
        <source>Test</source>
        <translation>Testar</translation>
    </message>
    <message>
        <source>Please fill in API Key, Base URL, and at least one model name first.</source>
        <translation>Preencha primeiro a API Key, a Base URL e pelo menos um nome de modelo.</translation>
    </message>
    <message>
        <source>Testing connection: %1</source>
        <translation>A testar a ligação: %1</translation>
    </message>
    <message>
        <source>Test passed: service returned a response. HTTP %1</source>
        <translation>Teste aprovado: o serviço respondeu. HTTP %1</translation>
    </message>
    <message>
        <source>Test failed: HTTP %1, empty response body.</source>
        <translation>O teste falhou: HTTP %1, resposta vazia.</translation>
    </message>
    <message>
        <source>Test failed: HTTP %1, no text parsed. Response: %2</source>
        <translation>O teste falhou: HTTP %1, nenhum texto lido. Resposta: %2</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Please configure API Key, Base URL, and Vision Model in Settings first.</source>
        <translation>Configure primeiro a API Key, a Base URL e o modelo de visão nas definições.</translation>
    </message>
    <message>
        <source>Could not encode the current image.</source>
        <translation>Não foi possível codificar a imagem atual.</translation>
    </message>
    <message>
        <source>Processing...</source>
        <translation>A processar...</translation>
    </message>
    <message>
        <source>AI request failed: %1</source>
        <translation>O pedido de IA falhou: %1</translation>
    </message>
    <message>
        <source>AI request failed: %1
%2</source>
        <translation>O pedido de IA falhou: %1
%2</translation>
    </message>
    <message>
        <source>AI returned no text. HTTP %1, empty response body.</source>
        <translation>A IA não devolveu texto. HTTP %1, resposta vazia.</translation>
    </message>
    <message>
        <source>AI returned no text. HTTP %1, response:
%2</source>
        <translation>A IA não devolveu texto. HTTP %1, resposta:
%2</translation>
    </message>
    <message>
        <source>Loading original image…</source>
        <translation>A carregar a imagem original…</translation>
    </message>
    <message>
        <source>Editing source budget: 256 MiB (about 67 megapixels)</source>
        <translation>Limite de edição: 256 MiB (cerca de 67 megapíxeis)</translation>
    </message>
    <message>
        <source>Edit · load the full-resolution original</source>
        <translation>Editar · carrega o original em resolução total</translation>
    </message>
    <message>
        <source>Clean up the existing local OCR text.</source>
        <translation>Limpa o texto existente do OCR local.</translation>
    </message>
    <message>
        <source>Select the folder containing this file</source>
        <translation>Selecione a pasta que contém este ficheiro</translation>
    </message>
    <message>
        <source>Elapsed: %1 s</source>
        <translation>Decorrido: %1 s</translation>
    </message>
    <message>
        <source>The file no longer exists. It may have been moved or deleted.</source>
        <translation>O ficheiro já não existe. Pode ter sido movido ou eliminado.</translation>
    </message>
    <message>
        <source>The file is empty (0 bytes).</source>
        <translation>O ficheiro está vazio (0 bytes).</translation>
    </message>
    <message>
        <source>The file cannot be read. Check its permissions or whether another app is using it.</source>
        <translation>Não é possível ler o ficheiro. Verifique as permissões ou se outra app o está a utilizar.</translation>
    </message>
    <message>
        <source>no extension</source>
        <translation>sem extensão</translation>
    </message>
    <message>
        <source>The extension is %1, but the content is actually %2.</source>
        <translation>A extensão é %1, mas o conteúdo é na verdade %2.</translation>
    </message>
    <message>
        <source>The image is too large to decode.</source>
        <translation>A imagem é demasiado grande para ser descodificada.</translation>
    </message>
    <message>
        <source>The file may be damaged or incomplete.</source>
        <translation>O ficheiro pode estar danificado ou incompleto.</translation>
    </message>
    <message>
        <source>This image uses a format or feature that is not supported.</source>
        <translation>Esta imagem utiliza um formato ou uma funcionalidade não suportados.</translation>
    </message>
    <message>
        <source>The decoder for this image format is unavailable.</source>
        <translation>O descodificador deste formato de imagem não está disponível.</translation>
    </message>
    <message>
        <source>The content is not a recognized image. The file may not be an image, or it is damaged.</source>
        <translation>O conteúdo não é uma imagem reconhecida. O ficheiro pode não ser uma imagem ou estar danificado.</translation>
    </message>
    <message>
        <source>Test failed: HTTPS requires OpenSSL next to the executable (libssl/libcrypto). Raw error: %1</source>
        <translation>Teste falhado: o HTTPS requer o OpenSSL junto ao executável (libssl/libcrypto). Erro original: %1</translation>
    </message>
    <message>
        <source>Test failed: could not connect to %1. Check the Base URL host and port, and make sure the local API service is running. Raw error: %2</source>
        <translation>Teste falhado: não foi possível ligar a %1. Verifique o anfitrião e a porta do Base URL e se o serviço de API local está em execução. Erro original: %2</translation>
    </message>
    <message>
        <source> Current port is 1445; if you are using the local reverse-proxy service shown in the screenshot, change it to 1455.</source>
        <translation> A porta atual é 1445; se estiver a usar o serviço de proxy inverso local mostrado na captura de ecrã, altere-a para 1455.</translation>
    </message>
    <message>
        <source>Test failed: service host %1 was not found. Check the Base URL. Raw error: %2</source>
        <translation>Teste falhado: o anfitrião do serviço %1 não foi encontrado. Verifique o Base URL. Erro original: %2</translation>
    </message>
    <message>
        <source>Test failed: request to %1 timed out or was canceled. Make sure the local API service is available. Raw error: %2</source>
        <translation>Teste falhado: o pedido a %1 excedeu o tempo limite ou foi cancelado. Verifique se o serviço de API local está disponível. Erro original: %2</translation>
    </message>
    <message>
        <source>Test failed: TLS handshake with %1 failed. Check the certificate chain and that OpenSSL 1.1 is bundled. Raw error: %2</source>
        <translation>Teste falhado: o handshake TLS com %1 falhou. Verifique a cadeia de certificados e se o OpenSSL 1.1 está incluído. Erro original: %2</translation>
    </message>
    <message>
        <source>Test failed: %1; request URL: %2</source>
        <translation>Teste falhado: %1; URL do pedido: %2</translation>
    </message>
    <message>
        <source>Test failed: %1; %2; request URL: %3</source>
        <translation>Teste falhado: %1; %2; URL do pedido: %3</translation>
    </message>
    <message>
        <source>Not sent: the API key would travel unencrypted to %1. Use an https:// Base URL.</source>
        <translation>Não enviado: a chave de API seguiria sem encriptação para %1. Use um Base URL https://.</translation>
    </message>
    <message>
        <source>AI reply larger than 16 MiB</source>
        <translation>Resposta da IA superior a 16 MiB</translation>
    </message>
    <message>
        <source>Editing supports up to 256 MiB of source pixels (about 67 megapixels)</source>
        <translation>A edição suporta até 256 MiB de píxeis de origem (cerca de 67 megapíxeis)</translation>
    </message>
    <message>
        <source>Loading original image for editing…</source>
        <translation>A carregar a imagem original para edição…</translation>
    </message>
    <message>
        <source>Unable to load a complete original image for editing</source>
        <translation>Não é possível carregar uma imagem original completa para edição</translation>
    </message>
    <message>
        <source>Processing</source>
        <translation>A processar</translation>
    </message>
    <message>
        <source>Cannot play animation: </source>
        <translation>Não é possível reproduzir a animação: </translation>
    </message>
    <message>
        <source>Cannot prepare motion-photo playback</source>
        <translation>Não é possível preparar a reprodução da fotografia em movimento</translation>
    </message>
    <message>
        <source>Cannot prepare motion photo: </source>
        <translation>Não é possível preparar a fotografia em movimento: </translation>
    </message>
    <message>
        <source>Source file changed</source>
        <translation>O ficheiro de origem foi alterado</translation>
    </message>
    <message>
        <source>Cannot play this motion photo</source>
        <translation>Não é possível reproduzir esta fotografia em movimento</translation>
    </message>
    <message>
        <source>Motion-photo playback failed: </source>
        <translation>Falha na reprodução da fotografia em movimento: </translation>
    </message>
    <message>
        <source>Live</source>
        <translation>Live</translation>
    </message>
    <message>
        <source>Live photo</source>
        <translation>Fotografia Live</translation>
    </message>
    <message>
        <source>Return to photo · Esc (Space to pause / resume)</source>
        <translation>Voltar à fotografia · Esc (Espaço para pausar / retomar)</translation>
    </message>
    <message>
        <source>Play live photo · Space</source>
        <translation>Reproduzir fotografia Live · Espaço</translation>
    </message>
    <message>
        <source>Extracting text regions locally…</source>
        <translation>A extrair regiões de texto localmente…</translation>
    </message>
    <message>
        <source>Waiting for the vision service to locate and translate text…</source>
        <translation>A aguardar que o serviço de visão localize e traduza o texto…</translation>
    </message>
    <message>
        <source>Translation received; building the image…</source>
        <translation>Tradução recebida; a criar a imagem…</translation>
    </message>
    <message>
        <source>Service: %1 s · Image rendering: %2 s</source>
        <translation>Serviço: %1 s · Renderização da imagem: %2 s</translation>
    </message>
    <message>
        <source>Unable to build the translated image: %1. Try again or check the vision model.</source>
        <translation>Não foi possível criar a imagem traduzida: %1. Tente novamente ou verifique o modelo de visão.</translation>
    </message>
    <message>
        <source>Translated image ready</source>
        <translation>Imagem traduzida pronta</translation>
    </message>
    <message>
        <source>Save translated image</source>
        <translation>Guardar imagem traduzida</translation>
    </message>
    <message>
        <source>Choose another path to keep the original</source>
        <translation>Escolha outro caminho para manter o original</translation>
    </message>
    <message>
        <source>Translated image saved</source>
        <translation>Imagem traduzida guardada</translation>
    </message>
    <message>
        <source>Unable to save translated image</source>
        <translation>Não foi possível guardar a imagem traduzida</translation>
    </message>
    <message>
        <source>ICC color profile</source>
        <translation>Perfil de cor ICC</translation>
    </message>
    <message>
        <source>Location</source>
        <translation>Localização</translation>
    </message>
    <message>
        <source>File size</source>
        <translation>Tamanho do ficheiro</translation>
    </message>
    <message>
        <source>Aspect ratio</source>
        <translation>Proporção</translation>
    </message>
    <message>
        <source>Transparency</source>
        <translation>Transparência</translation>
    </message>
    <message>
        <source>Supported</source>
        <translation>Suportada</translation>
    </message>
    <message>
        <source>Opaque</source>
        <translation>Opaca</translation>
    </message>
    <message>
        <source>Display color space</source>
        <translation>Espaço de cor de apresentação</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Modificado</translation>
    </message>
    <message>
        <source>Shooting parameters</source>
        <translation>Parâmetros de captura</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>Câmara</translation>
    </message>
    <message>
        <source>Lens</source>
        <translation>Objetiva</translation>
    </message>
    <message>
        <source>Focal length</source>
        <translation>Distância focal</translation>
    </message>
    <message>
        <source>Aperture</source>
        <translation>Abertura</translation>
    </message>
    <message>
        <source>Shutter speed</source>
        <translation>Velocidade do obturador</translation>
    </message>
    <message>
        <source>ISO</source>
        <translation>ISO</translation>
    </message>
    <message>
        <source>Date taken</source>
        <translation>Data de captura</translation>
    </message>
    <message>
        <source>Paired by file name: %1</source>
        <translation>Emparelhada pelo nome do ficheiro: %1</translation>
    </message>
    <message>
        <source>Paired by ContentIdentifier: %1</source>
        <translation>Emparelhada por ContentIdentifier: %1</translation>
    </message>
    <message>
        <source>Live Photo</source>
        <translation>Live Photo</translation>
    </message>
    <message>
        <source>Delete file</source>
        <translation>Eliminar ficheiro</translation>
    </message>
    <message>
        <source>Move %1 to the trash? It can be restored from the trash.</source>
        <translation>Mover %1 para o lixo? Pode ser restaurado a partir do lixo.</translation>
    </message>
    <message>
        <source>The paired live-photo video %1 will also be moved to the trash.</source>
        <translation>O vídeo Live Photo emparelhado %1 também será movido para o lixo.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Eliminar</translation>
    </message>
    <message>
        <source>Could not move the file to the trash</source>
        <translation>Não foi possível mover o ficheiro para o lixo</translation>
    </message>
    <message>
        <source>Rename file</source>
        <translation>Mudar o nome do ficheiro</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Mudar o nome</translation>
    </message>
    <message>
        <source>Change extension?</source>
        <translation>Alterar a extensão?</translation>
    </message>
    <message>
        <source>Changing the file extension may make the file unusable. Continue?</source>
        <translation>Alterar a extensão do ficheiro pode torná-lo inutilizável. Continuar?</translation>
    </message>
    <message>
        <source>No file is open</source>
        <translation>Nenhum ficheiro está aberto</translation>
    </message>
    <message>
        <source>Save video as</source>
        <translation>Guardar vídeo como</translation>
    </message>
    <message>
        <source>Video saved</source>
        <translation>Vídeo guardado</translation>
    </message>
    <message>
        <source>Cannot save video; choose a different path</source>
        <translation>Não é possível guardar o vídeo; escolha outro caminho</translation>
    </message>
    <message>
        <source>Image saved</source>
        <translation>Imagem guardada</translation>
    </message>
    <message>
        <source>Save original file as</source>
        <translation>Guardar ficheiro original como</translation>
    </message>
    <message>
        <source>Keep the original file extension</source>
        <translation>Mantenha a extensão original do ficheiro</translation>
    </message>
    <message>
        <source>Unable to open the containing folder</source>
        <translation>Não é possível abrir a pasta que contém o ficheiro</translation>
    </message>
    <message>
        <source>Unable to open the image in Preview</source>
        <translation>Não é possível abrir a imagem na Pré-visualização</translation>
    </message>
    <message>
        <source>Image copied</source>
        <translation>Imagem copiada</translation>
    </message>
    <message>
        <source>Export current frame…</source>
        <translation>Exportar fotograma atual…</translation>
    </message>
    <message>
        <source>Export original video…</source>
        <translation>Exportar vídeo original…</translation>
    </message>
    <message>
        <source>Image information</source>
        <translation>Informações da imagem</translation>
    </message>
    <message>
        <source>Copy selection</source>
        <translation>Copiar seleção</translation>
    </message>
    <message>
        <source>Copy value</source>
        <translation>Copiar valor</translation>
    </message>
    <message>
        <source>Welcome to Orvex</source>
        <translation>Bem-vindo ao Orvex</translation>
    </message>
    <message>
        <source>Orvex Settings</source>
        <translation>Definições do Orvex</translation>
    </message>
    <message>
        <source>General / AI</source>
        <translation>Geral / IA</translation>
    </message>
    <message>
        <source>File associations</source>
        <translation>Associações de ficheiros</translation>
    </message>
    <message>
        <source>Set up later</source>
        <translation>Configurar mais tarde</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Concluído</translation>
    </message>
    <message>
        <source> or </source>
        <translation> ou </translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Escuro</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Claro</translation>
    </message>
    <message>
        <source>Follow system</source>
        <translation>Seguir o sistema</translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation>Aspeto</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Acerca</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Versão %1</translation>
    </message>
    <message>
        <source>An independent image and video viewer.
Made for everyday browsing.</source>
        <translation>Um visualizador de imagens e vídeos independente.
Feito para a navegação do dia a dia.</translation>
    </message>
    <message>
        <source>Image browsing · Video playback · Image editing · Text extraction
Local viewing and text extraction work offline.</source>
        <translation>Navegação de imagens · Reprodução de vídeo · Edição de imagens · Extração de texto
A visualização local e a extração de texto funcionam offline.</translation>
    </message>
    <message>
        <source>Test failed: %1</source>
        <translation>Teste falhou: %1</translation>
    </message>
    <message>
        <source>Viewer</source>
        <translation>Visualizador</translation>
    </message>
    <message>
        <source>Open files in new windows</source>
        <translation>Abrir ficheiros em novas janelas</translation>
    </message>
    <message>
        <source>Keep existing viewers open when opening another file or folder.</source>
        <translation>Manter os visualizadores abertos ao abrir outro ficheiro ou pasta.</translation>
    </message>
    <message>
        <source>Customize the accent for selected tools, thumbnails and primary buttons. Changes apply immediately.</source>
        <translation>Personalize a cor de destaque das ferramentas selecionadas, das miniaturas e dos botões principais. As alterações aplicam-se de imediato.</translation>
    </message>
    <message>
        <source>Custom color…</source>
        <translation>Cor personalizada…</translation>
    </message>
    <message>
        <source>Primary button preview</source>
        <translation>Pré-visualização do botão principal</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>Estatísticas</translation>
    </message>
    <message>
        <source>Send startup statistics (system and version)</source>
        <translation>Enviar estatísticas de arranque (sistema e versão)</translation>
    </message>
    <message>
        <source>Reports system version, architecture and app version once per launch. You can turn it off at any time.</source>
        <translation>Comunica a versão do sistema, a arquitetura e a versão da app uma vez por arranque. Pode desativá-lo a qualquer momento.</translation>
    </message>
    <message>
        <source>No update notes yet.</source>
        <translation>Ainda não há notas de atualização.</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Atualizar</translation>
    </message>
    <message>
        <source>Updating…</source>
        <translation>A atualizar…</translation>
    </message>
    <message>
        <source>Verifying update…</source>
        <translation>A verificar a atualização…</translation>
    </message>
    <message>
        <source>Restart to update</source>
        <translation>Reiniciar para atualizar</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>Reiniciar</translation>
    </message>
    <message>
        <source>Preparing update…</source>
        <translation>A preparar a atualização…</translation>
    </message>
    <message>
        <source>Preparing…</source>
        <translation>A preparar…</translation>
    </message>
    <message>
        <source>Update failed</source>
        <translation>A atualização falhou</translation>
    </message>
    <message>
        <source>Hide update button</source>
        <translation>Ocultar o botão de atualização</translation>
    </message>
    <message>
        <source>Hide update button. Enable it again in Settings &gt; About.</source>
        <translation>Ocultar o botão de atualização. Volte a ativá-lo em Definições &gt; Acerca.</translation>
    </message>
    <message>
        <source>Downloaded. Restart to update.</source>
        <translation>Transferida. Reinicie para atualizar.</translation>
    </message>
    <message>
        <source>Wait for active tasks to finish, then retry update.</source>
        <translation>Aguarde que as tarefas em curso terminem e tente atualizar novamente.</translation>
    </message>
    <message>
        <source>Reopen file after update</source>
        <translation>Reabrir o ficheiro após a atualização</translation>
    </message>
    <message>
        <source>AI reply refused: it names the same field twice in one JSON object.</source>
        <translation>Resposta da IA recusada: indica o mesmo campo duas vezes num objeto JSON.</translation>
    </message>
    <message>
        <source>[Shortened for display: the first %1 of %2 characters are shown. “Copy all” copies the whole text.]</source>
        <translation>[Encurtado para apresentação: são mostrados os primeiros %1 de %2 caracteres. «Copiar tudo» copia o texto completo.]</translation>
    </message>
    <message>
        <source>Unable to open the image in the default application</source>
        <translation>Não é possível abrir a imagem na aplicação predefinida</translation>
    </message>
    <message>
        <source>This file is open, but you do not have permission to list its folder.</source>
        <translation>Este ficheiro está aberto, mas não tem permissão para listar a respetiva pasta.</translation>
    </message>
    <message>
        <source>This JPEG uses 12-bit precision, which is not supported.</source>
        <translation>Este JPEG usa uma precisão de 12 bits, que não é suportada.</translation>
    </message>
    <message>
        <source>The image is still loading; nothing was copied</source>
        <translation>A imagem ainda está a carregar; nada foi copiado</translation>
    </message>
    <message>
        <source>Translated images are saved as PNG: choose a name ending in .png</source>
        <translation>As imagens traduzidas são guardadas como PNG: escolha um nome terminado em .png</translation>
    </message>
    <message numerus="yes">
        <source>%1 bytes</source>
        <translation>
            <numerusform>%1 byte</numerusform>
            <numerusform>%1 bytes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 byte</source>
        <translation>
            <numerusform>%1 byte</numerusform>
            <numerusform>%1 bytes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Translating %n text region…</source>
        <translation>
            <numerusform>A traduzir %n região de texto…</numerusform>
            <numerusform>A traduzir %n regiões de texto…</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Translating %n text regions…</source>
        <translation>
            <numerusform>A traduzir %n região de texto…</numerusform>
            <numerusform>A traduzir %n regiões de texto…</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n character</source>
        <translation>
            <numerusform>%n carácter</numerusform>
            <numerusform>%n caracteres</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n characters</source>
        <translation>
            <numerusform>%n carácter</numerusform>
            <numerusform>%n caracteres</numerusform>
        </translation>
    </message>
    <message>
        <source>Original (%1)</source>
        <translation>Ficheiro original (%1)</translation>
    </message>
    <message>
        <source>Media (%1)</source>
        <translation>Multimédia (%1)</translation>
    </message>
    <message>
        <source>More actions</source>
        <translation>Mais ações</translation>
    </message>
    <message numerus="yes">
        <source>%n region kept unchanged: text layout or background repair unavailable.</source>
        <translation>
            <numerusform>%n região mantida sem alterações: não foi possível dispor o texto ou reparar o fundo.</numerusform>
            <numerusform>%n regiões mantidas sem alterações: não foi possível dispor o texto ou reparar o fundo.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n regions kept unchanged: text layout or background repair unavailable.</source>
        <translation>
            <numerusform>%n região mantida sem alterações: não foi possível dispor o texto ou reparar o fundo.</numerusform>
            <numerusform>%n regiões mantidas sem alterações: não foi possível dispor o texto ou reparar o fundo.</numerusform>
        </translation>
    </message>
    <message>
        <source>The paired live-photo video %1 will be renamed with it.</source>
        <translation>O vídeo Live Photo emparelhado %1 será renomeado com ela.</translation>
    </message>
    <message>
        <source>Save image as</source>
        <translation>Guardar imagem como</translation>
    </message>
    <message>
        <source>The original file was saved, without the rotation</source>
        <translation>O ficheiro original foi guardado, sem a rotação</translation>
    </message>
    <message>
        <source>Save failed</source>
        <translation>Falha ao guardar</translation>
    </message>
    <message>
        <source>The full-size image could not be loaded; nothing was copied</source>
        <translation>Não foi possível carregar a imagem em tamanho real; nada foi copiado</translation>
    </message>
    <message>
        <source>You do not have permission to list this folder.</source>
        <translation>Não tem permissão para listar esta pasta.</translation>
    </message>
    <message>
        <source>Nothing was found at %1</source>
        <translation>Não foi encontrado nada em %1</translation>
    </message>
    <message>
        <source>Could not move the file to the trash: %1</source>
        <translation>Não foi possível mover o ficheiro para o lixo: %1</translation>
    </message>
    <message>
        <source>Nothing was moved to the trash: the paired live-photo video could not be moved (%1)</source>
        <translation>Nada foi movido para o lixo: não foi possível mover o vídeo Live Photo emparelhado (%1)</translation>
    </message>
    <message>
        <source>The photo is in the trash, but its paired live-photo video stayed in the folder (%1)</source>
        <translation>A fotografia está no lixo, mas o seu vídeo Live Photo emparelhado ficou na pasta (%1)</translation>
    </message>
    <message>
        <source>The folder was moved or removed</source>
        <translation>A pasta foi movida ou removida</translation>
    </message>
    <message>
        <source>bad request</source>
        <translation>pedido inválido</translation>
    </message>
    <message>
        <source>not authorized</source>
        <translation>não autorizado</translation>
    </message>
    <message>
        <source>access denied</source>
        <translation>acesso negado</translation>
    </message>
    <message>
        <source>not found</source>
        <translation>não encontrado</translation>
    </message>
    <message>
        <source>request timed out</source>
        <translation>tempo limite do pedido esgotado</translation>
    </message>
    <message>
        <source>request too large</source>
        <translation>pedido demasiado grande</translation>
    </message>
    <message>
        <source>too many requests</source>
        <translation>demasiados pedidos</translation>
    </message>
    <message>
        <source>internal server error</source>
        <translation>erro interno do servidor</translation>
    </message>
    <message>
        <source>bad gateway</source>
        <translation>gateway inválido</translation>
    </message>
    <message>
        <source>service unavailable</source>
        <translation>serviço indisponível</translation>
    </message>
    <message>
        <source>gateway timed out</source>
        <translation>tempo limite do gateway esgotado</translation>
    </message>
    <message>
        <source>HTTP %1 (%2)</source>
        <comment>%1 is the status number, %2 its name</comment>
        <translation>HTTP %1 (%2)</translation>
    </message>
    <message>
        <source>Reading the system keyring…</source>
        <translation>A ler o porta-chaves do sistema…</translation>
    </message>
    <message>
        <source>Installs when every Orvex window is closed</source>
        <translation>É instalada quando todas as janelas do Orvex forem fechadas</translation>
    </message>
</context>
<context>
    <name>MediaExportController</name>
    <message>
        <source>Export current frame</source>
        <translation>Exportar fotograma atual</translation>
    </message>
    <message>
        <source>Export original video</source>
        <translation>Exportar vídeo original</translation>
    </message>
    <message>
        <source>Keep the original video extension</source>
        <translation>Mantenha a extensão original do vídeo</translation>
    </message>
    <message>
        <source>Exported: </source>
        <translation>Exportado: </translation>
    </message>
    <message>
        <source>Export failed: </source>
        <translation>Falha na exportação: </translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exportar</translation>
    </message>
    <message>
        <source>Exporting…</source>
        <translation>A exportar…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Video (%1)</source>
        <translation>Vídeo (%1)</translation>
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
        <translation>A associação da Live Photo foi alterada</translation>
    </message>
</context>
<context>
    <name>OcrCommandLine</name>
    <message>
        <source>PNG ancillary chunk runs past the end of the file</source>
        <translation>um bloco auxiliar PNG ultrapassa o fim do ficheiro</translation>
    </message>
    <message>
        <source>PNG ancillary chunk is too large</source>
        <translation>um bloco auxiliar PNG é demasiado grande</translation>
    </message>
    <message>
        <source>PNG has too many chunks</source>
        <translation>o PNG tem demasiados blocos</translation>
    </message>
    <message>
        <source>image not found: %1</source>
        <translation>imagem não encontrada: %1</translation>
    </message>
    <message>
        <source>failed to load image: %1 (%2)</source>
        <translation>não foi possível carregar a imagem: %1 (%2)</translation>
    </message>
    <message>
        <source>failed to load image: %1</source>
        <translation>não foi possível carregar a imagem: %1</translation>
    </message>
    <message>
        <source>unknown engine: %1</source>
        <translation>motor desconhecido: %1</translation>
    </message>
    <message>
        <source>failed to write output: %1 (it is the input image)</source>
        <translation>não foi possível escrever a saída: %1 (é a imagem de entrada)</translation>
    </message>
    <message>
        <source>failed to write output: %1</source>
        <translation>não foi possível escrever a saída: %1</translation>
    </message>
</context>
<context>
    <name>OcrErrorText</name>
    <message>
        <source>Could not load ONNX Runtime: %1</source>
        <translation>Não foi possível carregar o ONNX Runtime: %1</translation>
    </message>
    <message>
        <source>the library file was not found</source>
        <translation>o ficheiro da biblioteca não foi encontrado</translation>
    </message>
    <message>
        <source>%1 does not provide the required API version %2</source>
        <translation>%1 não fornece a versão de API necessária %2</translation>
    </message>
    <message>
        <source>Could not start ONNX Runtime: %1</source>
        <translation>Não foi possível iniciar o ONNX Runtime: %1</translation>
    </message>
    <message>
        <source>Text recognition failed: %1</source>
        <translation>Falha no reconhecimento de texto: %1</translation>
    </message>
    <message>
        <source>Character list not found: %1</source>
        <translation>Lista de caracteres não encontrada: %1</translation>
    </message>
    <message>
        <source>The character list charset.txt is empty</source>
        <translation>A lista de caracteres charset.txt está vazia</translation>
    </message>
    <message>
        <source>Recognition model not found: %1</source>
        <translation>Modelo de reconhecimento não encontrado: %1</translation>
    </message>
    <message>
        <source>The recognition model has no input or output</source>
        <translation>O modelo de reconhecimento não tem entrada ou saída</translation>
    </message>
    <message>
        <source>There is no image to recognise</source>
        <translation>Não há nenhuma imagem para reconhecer</translation>
    </message>
    <message>
        <source>The recognition model is not loaded</source>
        <translation>O modelo de reconhecimento não está carregado</translation>
    </message>
    <message>
        <source>The recognition model&apos;s input shape is not supported</source>
        <translation>A forma de entrada do modelo de reconhecimento não é suportada</translation>
    </message>
    <message>
        <source>The recognition model returned no result</source>
        <translation>O modelo de reconhecimento não devolveu nenhum resultado</translation>
    </message>
    <message>
        <source>The recognition model&apos;s output shape is not supported</source>
        <translation>A forma de saída do modelo de reconhecimento não é suportada</translation>
    </message>
    <message>
        <source>The recognition model returned an empty result</source>
        <translation>O modelo de reconhecimento devolveu um resultado vazio</translation>
    </message>
    <message>
        <source>The recognition model does not match its character list</source>
        <translation>O modelo de reconhecimento não corresponde à sua lista de caracteres</translation>
    </message>
    <message>
        <source>The character list does not match the recognition model: %1 / %2</source>
        <translation>A lista de caracteres não corresponde ao modelo de reconhecimento: %1 / %2</translation>
    </message>
    <message>
        <source>The recognition model file is damaged: %1</source>
        <translation>O ficheiro do modelo de reconhecimento está danificado: %1</translation>
    </message>
</context>
<context>
    <name>OverwriteReason</name>
    <message>
        <source>This file is no longer there.</source>
        <translation>Este ficheiro já não existe.</translation>
    </message>
    <message numerus="yes">
        <source>This file holds %n pages; the edited picture keeps only the first.</source>
        <translation>
            <numerusform>Este ficheiro contém %n página; a imagem editada mantém apenas a primeira.</numerusform>
            <numerusform>Este ficheiro contém %n páginas; a imagem editada mantém apenas a primeira.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>This file holds an animation of %n frame; the edited picture is a still picture.</source>
        <translation>
            <numerusform>Este ficheiro contém uma animação de %n fotograma; a imagem editada é uma imagem fixa.</numerusform>
            <numerusform>Este ficheiro contém uma animação de %n fotogramas; a imagem editada é uma imagem fixa.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>This file holds an animation of %n frames; the edited picture is a still picture.</source>
        <translation>
            <numerusform>Este ficheiro contém uma animação de %n fotograma; a imagem editada é uma imagem fixa.</numerusform>
            <numerusform>Este ficheiro contém uma animação de %n fotogramas; a imagem editada é uma imagem fixa.</numerusform>
        </translation>
    </message>
    <message>
        <source>This file stores CMYK ink values; the edited picture stores its colours as RGB.</source>
        <translation>Este ficheiro guarda valores de tinta CMYK; a imagem editada guarda as suas cores em RGB.</translation>
    </message>
    <message>
        <source>This file&apos;s picture data is damaged: part of it could not be read and shows grey, and a save over it would lose it.</source>
        <translation>Os dados de imagem deste ficheiro estão danificados: uma parte não pôde ser lida e é mostrada a cinzento, e substituir o ficheiro perdê-la-ia.</translation>
    </message>
    <message>
        <source>This file&apos;s format can be read but not written.</source>
        <translation>O formato deste ficheiro pode ser lido, mas não escrito.</translation>
    </message>
    <message>
        <source>This file is read-only.</source>
        <translation>Este ficheiro é só de leitura.</translation>
    </message>
    <message>
        <source>The folder holding this file is read-only.</source>
        <translation>A pasta que contém este ficheiro é só de leitura.</translation>
    </message>
</context>
<context>
    <name>QFileDialog</name>
    <message>
        <source>Files of type:</source>
        <translation>Ficheiros do tipo:</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Guardar</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Guardar como</translation>
    </message>
    <message>
        <source>%1 File</source>
        <translation>Ficheiro %1</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Todos os ficheiros (*)</translation>
    </message>
</context>
<context>
    <name>QPlatformTheme</name>
    <message>
        <source>Save</source>
        <translation>Guardar</translation>
    </message>
</context>
<context>
    <name>SecretStore</name>
    <message>
        <source>The key could not be saved in the system keyring. It is kept only until Orvex quits.</source>
        <translation>Não foi possível guardar a chave no porta-chaves do sistema. Só será mantida até o Orvex ser fechado.</translation>
    </message>
    <message>
        <source>The key could not be read: the system keyring cannot be reached.</source>
        <translation>Não foi possível ler a chave: não é possível aceder ao porta-chaves do sistema.</translation>
    </message>
    <message>
        <source>The key could not be read: the system keyring stayed locked.</source>
        <translation>Não foi possível ler a chave: o porta-chaves do sistema continua bloqueado.</translation>
    </message>
    <message>
        <source>The key could not be read: the system keyring refused access.</source>
        <translation>Não foi possível ler a chave: o porta-chaves do sistema recusou o acesso.</translation>
    </message>
    <message>
        <source>The key could not be read from the system keyring.</source>
        <translation>Não foi possível ler a chave do porta-chaves do sistema.</translation>
    </message>
    <message>
        <source>The key could not be saved: the system keyring cannot be reached. It is kept only until Orvex quits.</source>
        <translation>Não foi possível guardar a chave: não é possível aceder ao porta-chaves do sistema. Só será mantida até o Orvex ser fechado.</translation>
    </message>
    <message>
        <source>The key could not be saved: the system keyring stayed locked. It is kept only until Orvex quits.</source>
        <translation>Não foi possível guardar a chave: o porta-chaves do sistema continua bloqueado. Só será mantida até o Orvex ser fechado.</translation>
    </message>
    <message>
        <source>The key could not be saved: the system keyring refused access. It is kept only until Orvex quits.</source>
        <translation>Não foi possível guardar a chave: o porta-chaves do sistema recusou o acesso. Só será mantida até o Orvex ser fechado.</translation>
    </message>
</context>
<context>
    <name>SettingsStore</name>
    <message>
        <source>its disk is read-only</source>
        <translation>o seu disco é só de leitura</translation>
    </message>
    <message>
        <source>its disk is full</source>
        <translation>o seu disco está cheio</translation>
    </message>
    <message>
        <source>Settings cannot be saved</source>
        <translation>Não é possível guardar as definições</translation>
    </message>
    <message>
        <source>a folder is in its place</source>
        <translation>há uma pasta no seu lugar</translation>
    </message>
    <message>
        <source>%1 is not a folder</source>
        <translation>%1 não é uma pasta</translation>
    </message>
    <message>
        <source>the file could not be written</source>
        <translation>não foi possível escrever o ficheiro</translation>
    </message>
    <message>
        <source>Orvex cannot save its settings in %1: %2. Changes made now are lost when Orvex quits.</source>
        <translation>O Orvex não consegue guardar as definições em %1: %2. As alterações feitas agora perdem-se quando o Orvex fechar.</translation>
    </message>
    <message>
        <source>it or its folder is locked against changes</source>
        <translation>o ficheiro ou a sua pasta estão bloqueados contra alterações</translation>
    </message>
    <message>
        <source>there is no permission to change it or its folder</source>
        <translation>falta permissão para alterar o ficheiro ou a sua pasta</translation>
    </message>
</context>
<context>
    <name>UpdateNotesDialog</name>
    <message>
        <source>Update history</source>
        <translation>Histórico de atualizações</translation>
    </message>
    <message>
        <source>No update notes yet.</source>
        <translation>Ainda não há notas de atualização.</translation>
    </message>
    <message>
        <source>Open release page</source>
        <translation>Abrir a página da versão</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fechar</translation>
    </message>
</context>
<context>
    <name>UpdatePanel</name>
    <message>
        <source>Download manually</source>
        <translation>Transferir manualmente</translation>
    </message>
    <message>
        <source>Direct</source>
        <translation>Direta</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>Alternativa</translation>
    </message>
    <message>
        <source>Connection interrupted. Retry to resume the download.</source>
        <translation>Ligação interrompida. Tente novamente para retomar a transferência.</translation>
    </message>
    <message>
        <source>Not enough disk space. Free some space and retry.</source>
        <translation>Espaço em disco insuficiente. Liberte espaço e tente novamente.</translation>
    </message>
    <message>
        <source>Update verification failed. Retry or download a fresh installer.</source>
        <translation>A verificação da atualização falhou. Tente novamente ou transfira um instalador novo.</translation>
    </message>
    <message>
        <source>Preparing the installer timed out. Your current version is unchanged. Please retry.</source>
        <translation>A preparação do instalador excedeu o tempo limite. A sua versão atual não foi alterada. Tente novamente.</translation>
    </message>
    <message>
        <source>The update was rolled back. Your previous version is safe. You can retry or download manually.</source>
        <translation>A atualização foi revertida. A sua versão anterior está segura. Pode tentar novamente ou transferir manualmente.</translation>
    </message>
    <message>
        <source>Could not write the update. Check disk space and application folder permissions, or download manually.</source>
        <translation>Não foi possível escrever a atualização. Verifique o espaço em disco e as permissões da pasta de aplicações, ou transfira manualmente.</translation>
    </message>
    <message>
        <source>Could not update Orvex. Please try again or download it manually.</source>
        <translation>Não foi possível atualizar o Orvex. Tente novamente ou transfira-o manualmente.</translation>
    </message>
    <message>
        <source>The update could not finish. Your previous version backup is retained. Download the latest installer to repair the application.</source>
        <translation>A atualização não pôde terminar. A cópia de segurança da versão anterior foi mantida. Transfira o instalador mais recente para reparar a aplicação.</translation>
    </message>
    <message>
        <source>This update requires a newer system version.</source>
        <translation>Esta atualização requer uma versão mais recente do sistema.</translation>
    </message>
    <message>
        <source>Automatic updates are unavailable in this build.</source>
        <translation>As atualizações automáticas não estão disponíveis nesta compilação.</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>Procurar atualizações</translation>
    </message>
    <message>
        <source>This copy was not installed by the Orvex installer, so it can only be updated manually.</source>
        <translation>Esta cópia não foi instalada pelo instalador do Orvex, pelo que só pode ser atualizada manualmente.</translation>
    </message>
    <message>
        <source>Checking for updates…</source>
        <translation>A procurar atualizações…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Orvex %1 is up to date.</source>
        <translation>O Orvex %1 está atualizado.</translation>
    </message>
    <message>
        <source>%1 available  ·  current %2</source>
        <translation>%1 disponível  ·  atual %2</translation>
    </message>
    <message>
        <source>Download update</source>
        <translation>Transferir</translation>
    </message>
    <message>
        <source>Open download page</source>
        <translation>Página de transferência</translation>
    </message>
    <message>
        <source>Verifying update…</source>
        <translation>A verificar a atualização…</translation>
    </message>
    <message>
        <source>%1 downloaded. Quit to install without reopening, or restart to update now.</source>
        <translation>%1 transferida. Saia para instalar sem reabrir, ou reinicie para atualizar agora.</translation>
    </message>
    <message>
        <source>Restart to update</source>
        <translation>Reiniciar para atualizar</translation>
    </message>
    <message>
        <source>Preparing update. You can continue using this window…</source>
        <translation>A preparar a atualização. Pode continuar a usar esta janela…</translation>
    </message>
    <message>
        <source>Installing update…</source>
        <translation>A instalar a atualização…</translation>
    </message>
    <message>
        <source>Updated to Orvex %1.</source>
        <translation>Atualizado para o Orvex %1.</translation>
    </message>
    <message>
        <source>Update cancelled. The downloaded portion is kept for your next attempt.</source>
        <translation>Atualização cancelada. A parte já transferida é mantida para a próxima tentativa.</translation>
    </message>
    <message>
        <source>Resume update</source>
        <translation>Retomar</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Tentar novamente</translation>
    </message>
    <message>
        <source>Update history</source>
        <translation>Histórico</translation>
    </message>
    <message>
        <source>Download source</source>
        <translation>Origem</translation>
    </message>
    <message>
        <source>Applies to the next check or download. Downloaded packages are reused.</source>
        <translation>Aplica-se à próxima verificação ou transferência. Os pacotes já transferidos são reutilizados.</translation>
    </message>
    <message>
        <source>Automatically check for and download updates</source>
        <translation>Procurar e transferir atualizações automaticamente</translation>
    </message>
    <message>
        <source>Show Update in the title bar when a new version is available</source>
        <translation>Mostrar «Atualizar» na barra de título quando houver uma nova versão</translation>
    </message>
    <message>
        <source>Downloading update… %1</source>
        <translation>A transferir a atualização… %1</translation>
    </message>
    <message>
        <source>Another open copy of Orvex is already working on this update. Install it from there, or quit that copy and retry here.</source>
        <translation>Outra cópia aberta do Orvex já está a tratar desta atualização. Instale-a a partir daí, ou feche essa cópia e tente novamente aqui.</translation>
    </message>
    <message>
        <source>Another copy of Orvex is still open. Quit it, then choose Retry to install the update.</source>
        <translation>Outra cópia do Orvex ainda está aberta. Feche-a e escolha Tentar novamente para instalar a atualização.</translation>
    </message>
    <message>
        <source>The download server sent the update in a form that cannot be checked. Retry later or download it manually.</source>
        <translation>O servidor de transferência enviou a atualização num formato que não pode ser verificado. Tente novamente mais tarde ou transfira-a manualmente.</translation>
    </message>
    <message>
        <source>This update cannot be installed: its build number is not higher than that of the installed copy. Wait for a corrected release or download it manually.</source>
        <translation>Esta atualização não pode ser instalada: o seu número de compilação não é superior ao da cópia instalada. Aguarde uma versão corrigida ou transfira-a manualmente.</translation>
    </message>
    <message>
        <source>This copy cannot update itself: its application folder can be written by other users. Remove their write access to that folder, or update Orvex manually.</source>
        <translation>Esta cópia não se pode atualizar sozinha: outros utilizadores podem escrever na sua pasta de aplicações. Retire-lhes o acesso de escrita a essa pasta ou atualize o Orvex manualmente.</translation>
    </message>
    <message>
        <source>The update server redirected to an insecure (http) address, so nothing was downloaded. Try again later or download the update manually.</source>
        <translation>O servidor de atualizações redirecionou para um endereço inseguro (http), pelo que nada foi transferido. Tente novamente mais tarde ou transfira a atualização manualmente.</translation>
    </message>
    <message>
        <source>The server answered with error %1. Retry later or download the update manually.</source>
        <translation>O servidor respondeu com o erro %1. Tente novamente mais tarde ou transfira a atualização manualmente.</translation>
    </message>
    <message>
        <source>The server cannot be reached. Check the internet connection, then retry.</source>
        <translation>Não é possível contactar o servidor. Verifique a ligação à Internet e tente novamente.</translation>
    </message>
    <message>
        <source>The release information from the update server is unreadable. Retry later or download the update manually.</source>
        <translation>As informações da versão no servidor de atualizações não são legíveis. Tente novamente mais tarde ou transfira a atualização manualmente.</translation>
    </message>
    <message>
        <source>Orvex %1 is held back because its install was rolled back. Choose Check for updates to install it anyway.</source>
        <translation>O Orvex %1 foi retido porque a sua instalação foi revertida. Escolha «Procurar atualizações» para o instalar mesmo assim.</translation>
    </message>
    <message>
        <source>The update server did not answer in time. Retry later or download the update manually.</source>
        <translation>O servidor de atualizações não respondeu a tempo. Tente novamente mais tarde ou transfira a atualização manualmente.</translation>
    </message>
    <message>
        <source>The update server&apos;s certificate is not trusted by this system, so nothing was downloaded. Retry later or download the update manually.</source>
        <translation>Este sistema não confia no certificado do servidor de atualizações, pelo que nada foi transferido. Tente novamente mais tarde ou transfira a atualização manualmente.</translation>
    </message>
    <message>
        <source>The update server&apos;s answer is not release information (a network sign-in page, perhaps). Sign in to the network if needed, then retry.</source>
        <translation>A resposta do servidor de atualizações não é informação de versão (talvez uma página de início de sessão da rede). Inicie sessão na rede, se necessário, e tente novamente.</translation>
    </message>
    <message>
        <source>Another Orvex window is already installing %1. It installs when every Orvex window is closed.</source>
        <translation>Outra janela do Orvex já está a instalar %1. A instalação é feita quando todas as janelas do Orvex forem fechadas.</translation>
    </message>
</context>
<context>
    <name>VideoPlayerWidget</name>
    <message>
        <source>Playback speed</source>
        <translation>Velocidade de reprodução</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>Previous · Left</source>
        <translation>Anterior · Seta para a esquerda</translation>
    </message>
    <message>
        <source>Next · Right</source>
        <translation>Seguinte · Seta para a direita</translation>
    </message>
    <message>
        <source>Seek · Shift + Left / Right: 5 seconds</source>
        <translation>Procurar · Shift + Seta para a esquerda / direita: 5 segundos</translation>
    </message>
    <message>
        <source>Cannot play this video. The file may be damaged or its codec is unsupported.</source>
        <translation>Não é possível reproduzir este vídeo. O ficheiro pode estar danificado ou o seu codec não é suportado.</translation>
    </message>
    <message>
        <source>Pause · Space</source>
        <translation>Pausa · Espaço</translation>
    </message>
    <message>
        <source>Play / replay · Space</source>
        <translation>Reproduzir / repetir · Espaço</translation>
    </message>
    <message>
        <source>Mute / unmute · M</source>
        <translation>Silenciar / ativar som · M</translation>
    </message>
    <message>
        <source>Exit fullscreen · Esc</source>
        <translation>Sair do ecrã inteiro · Esc</translation>
    </message>
    <message>
        <source>Fullscreen · F11 / double-click</source>
        <translation>Ecrã inteiro · F11 / duplo clique</translation>
    </message>
    <message>
        <source>The file is empty</source>
        <translation>O ficheiro está vazio</translation>
    </message>
    <message>
        <source>This file has no picture (audio only)</source>
        <translation>Este ficheiro não tem imagem (apenas áudio)</translation>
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
