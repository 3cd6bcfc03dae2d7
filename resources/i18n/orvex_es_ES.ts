<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>AssociationActions</name>
    <message>
        <source>PNG image</source>
        <translation>Imagen PNG</translation>
    </message>
    <message>
        <source>JPEG image</source>
        <translation>Imagen JPEG</translation>
    </message>
    <message>
        <source>Bitmap image</source>
        <translation>Imagen de mapa de bits</translation>
    </message>
    <message>
        <source>GIF image</source>
        <translation>Imagen GIF</translation>
    </message>
    <message>
        <source>WebP image</source>
        <translation>Imagen WebP</translation>
    </message>
    <message>
        <source>TIFF image</source>
        <translation>Imagen TIFF</translation>
    </message>
    <message>
        <source>SVG vector image</source>
        <translation>Imagen vectorial SVG</translation>
    </message>
    <message>
        <source>iPhone Live Photo</source>
        <translation>Live Photo de iPhone</translation>
    </message>
    <message>
        <source>HEIC photo</source>
        <translation>Foto HEIC</translation>
    </message>
    <message>
        <source>HEIF photo</source>
        <translation>Foto HEIF</translation>
    </message>
    <message>
        <source>HIF photo</source>
        <translation>Foto HIF</translation>
    </message>
    <message>
        <source>AVIF image</source>
        <translation>Imagen AVIF</translation>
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
        <translation>No aplicado</translation>
    </message>
    <message>
        <source>Use system settings</source>
        <translation>Use los ajustes del sistema</translation>
    </message>
    <message>
        <source>Setting failed</source>
        <translation>Error al configurar</translation>
    </message>
    <message>
        <source>Run the packaged Orvex.app from Applications to configure file associations.</source>
        <translation>Ejecute la Orvex.app empaquetada desde Aplicaciones para configurar las asociaciones de archivos.</translation>
    </message>
    <message>
        <source>macOS did not apply the change; this format is still opened by %1. You can change it in Finder → Get Info → Open with → Change All.</source>
        <translation>macOS no aplicó el cambio; este formato se sigue abriendo con %1. Puede cambiarlo en Finder → Obtener información → Abrir con → Cambiar todo.</translation>
    </message>
    <message>
        <source>macOS did not apply the change. You can change it in Finder → Get Info → Open with → Change All.</source>
        <translation>macOS no aplicó el cambio. Puede cambiarlo en Finder → Obtener información → Abrir con → Cambiar todo.</translation>
    </message>
    <message>
        <source>Start Orvex from its program folder (Orvex.app) to configure file associations.</source>
        <translation>Inicia Orvex desde su carpeta de programa (Orvex.app) para configurar las asociaciones de archivos.</translation>
    </message>
    <message>
        <source>The desktop did not apply the change; this format is still opened by %1. You can change it in your desktop&apos;s default applications settings or in the file manager&apos;s “Open With” dialog.</source>
        <translation>El escritorio no aplicó el cambio; este formato se sigue abriendo con %1. Puedes cambiarlo en las aplicaciones predeterminadas de tu escritorio o en el diálogo «Abrir con» del gestor de archivos.</translation>
    </message>
    <message>
        <source>The desktop did not apply the change. You can change it in your desktop&apos;s default applications settings or in the file manager&apos;s “Open With” dialog.</source>
        <translation>El escritorio no aplicó el cambio. Puedes cambiarlo en las aplicaciones predeterminadas de tu escritorio o en el diálogo «Abrir con» del gestor de archivos.</translation>
    </message>
    <message>
        <source>it is not a regular file but a named pipe, a socket or a device</source>
        <translation>no es un archivo normal, sino una tubería con nombre, un socket o un dispositivo</translation>
    </message>
    <message>
        <source>it is too large to be a settings file</source>
        <translation>es demasiado grande para ser un archivo de ajustes</translation>
    </message>
    <message>
        <source>another program keeps it locked</source>
        <translation>otro programa lo mantiene bloqueado</translation>
    </message>
    <message>
        <source>another program kept changing it</source>
        <translation>otro programa no dejó de modificarlo</translation>
    </message>
    <message>
        <source>it is a folder, not a file</source>
        <translation>es una carpeta, no un archivo</translation>
    </message>
    <message>
        <source>a file stands where its folder belongs</source>
        <translation>hay un archivo donde debería estar su carpeta</translation>
    </message>
    <message>
        <source>it or its folder is locked against changes (immutable)</source>
        <translation>el archivo o su carpeta están protegidos contra cambios (immutable)</translation>
    </message>
    <message>
        <source>you have no permission to change it or its folder</source>
        <translation>no tienes permiso para cambiar el archivo o su carpeta</translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation>el disco está lleno</translation>
    </message>
    <message>
        <source>the disk is mounted read-only</source>
        <translation>el disco está montado como de solo lectura</translation>
    </message>
    <message>
        <source>The default applications could not be saved to %1: %2.</source>
        <translation>No se pudieron guardar las aplicaciones predeterminadas en %1: %2.</translation>
    </message>
</context>
<context>
    <name>ColorPickerDialog</name>
    <message>
        <source>Accent color</source>
        <translation>Color de acento</translation>
    </message>
    <message>
        <source>Quick colors</source>
        <translation>Colores rápidos</translation>
    </message>
    <message>
        <source>Changes apply immediately</source>
        <translation>Los cambios se aplican de inmediato</translation>
    </message>
    <message>
        <source>Original</source>
        <translation>Original</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Listo</translation>
    </message>
</context>
<context>
    <name>DesktopFiles</name>
    <message>
        <source>the file is no longer there</source>
        <translation>el archivo ya no existe</translation>
    </message>
    <message>
        <source>the trash folder cannot be written</source>
        <translation>no se puede escribir en la carpeta de la papelera</translation>
    </message>
    <message>
        <source>this drive has no trash folder that can be used</source>
        <translation>esta unidad no tiene una carpeta de papelera que se pueda usar</translation>
    </message>
    <message>
        <source>the file cannot be taken out of its folder; check the folder&apos;s permissions</source>
        <translation>el archivo no se puede sacar de su carpeta; compruebe los permisos de la carpeta</translation>
    </message>
    <message>
        <source>the name is too long</source>
        <translation>el nombre es demasiado largo</translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation>el disco está lleno</translation>
    </message>
    <message>
        <source>the trash already holds too many files with this name</source>
        <translation>la papelera ya contiene demasiados archivos con este nombre</translation>
    </message>
    <message>
        <source>the drive is read-only</source>
        <translation>la unidad es de solo lectura</translation>
    </message>
</context>
<context>
    <name>EditSaveDialog</name>
    <message>
        <source>Save your edits?</source>
        <translation>¿Guardar los cambios?</translation>
    </message>
    <message>
        <source>Overwrite the original image or save a separate copy.</source>
        <translation>Sobrescribir la imagen original o guardar una copia aparte.</translation>
    </message>
    <message>
        <source>Discard changes</source>
        <translation>Descartar cambios</translation>
    </message>
    <message>
        <source>Keep editing</source>
        <translation>Seguir editando</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>Sobrescribir</translation>
    </message>
    <message>
        <source>This file was changed by another program since you began editing. Overwrite replaces that newer version.</source>
        <translation>Otro programa ha modificado este archivo desde que empezó a editarlo. Al sobrescribir se reemplaza esa versión más reciente.</translation>
    </message>
    <message>
        <source>Overwrite newer file</source>
        <translation>Sobrescribir la versión nueva</translation>
    </message>
    <message>
        <source>Save as</source>
        <translation>Guardar como</translation>
    </message>
    <message>
        <source>%1 It cannot be overwritten: save a separate copy.</source>
        <extracomment>%1 is one sentence saying why the file cannot be overwritten.</extracomment>
        <translation>%1 No se puede sobrescribir: guarde una copia aparte.</translation>
    </message>
    <message>
        <source>Overwrite leaves out: %1.</source>
        <extracomment>%1 lists what the saved file would not hold, as the message after a save names it.</extracomment>
        <translation>Al sobrescribir no se conserva: %1.</translation>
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
        <translation>Informe de problema</translation>
    </message>
    <message>
        <source>Feature suggestion</source>
        <translation>Sugerencia de función</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Otro</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>Comentarios</translation>
    </message>
    <message>
        <source>Tell us what could be better. Your feedback goes straight to the developer.</source>
        <translation>Cuéntanos qué podría mejorar. Tus comentarios llegan directamente al desarrollador.</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Tipo</translation>
    </message>
    <message>
        <source>Describe the problem or your suggestion...</source>
        <translation>Describe el problema o tu sugerencia...</translation>
    </message>
    <message>
        <source>Contact (optional) - so we can reply to you</source>
        <translation>Contacto (opcional) - para que podamos responderte</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Send feedback</source>
        <translation>Enviar comentarios</translation>
    </message>
    <message>
        <source>%1 / %2</source>
        <translation>%1 / %2</translation>
    </message>
    <message>
        <source>Sending...</source>
        <translation>Enviando...</translation>
    </message>
    <message>
        <source>Please write a few words first.</source>
        <translation>Escribe primero unas palabras.</translation>
    </message>
    <message>
        <source>Please keep it within %1 characters.</source>
        <translation>No superes los %1 caracteres.</translation>
    </message>
    <message>
        <source>Sending failed. Your text is kept as a draft on this device - please try again later.</source>
        <translation>No se pudo enviar. Tu texto se guarda como borrador en este dispositivo; inténtalo de nuevo más tarde.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Thank you - your feedback has been sent.</source>
        <translation>Gracias: tus comentarios se han enviado.</translation>
    </message>
    <message>
        <source>This copy of Orvex has no feedback service configured, so feedback cannot be sent from it.</source>
        <translation>Esta copia de Orvex no tiene configurado ningún servicio de comentarios, así que no se pueden enviar comentarios desde ella.</translation>
    </message>
    <message>
        <source>A contact can be at most %1 characters long; anything longer is cut off.</source>
        <translation>Un contacto puede tener como máximo %1 caracteres; lo que sobra se corta.</translation>
    </message>
</context>
<context>
    <name>FileAssociationSettings</name>
    <message>
        <source>System managed</source>
        <translation>Gestionado por el sistema</translation>
    </message>
    <message>
        <source>The system always keeps one default app for each format, so a whole section cannot be cleared. Use a row&apos;s “Change” to switch a format to another app.</source>
        <translation>El sistema siempre mantiene una aplicación predeterminada para cada formato, así que no se puede vaciar una sección entera. Usa «Cambiar» en una fila para pasar un formato a otra aplicación.</translation>
    </message>
    <message>
        <source>Setting…</source>
        <translation>Configurando…</translation>
    </message>
    <message>
        <source>Updating default applications…</source>
        <translation>Actualizando las aplicaciones predeterminadas…</translation>
    </message>
    <message>
        <source>Could not update default applications.</source>
        <translation>No se pudieron actualizar las aplicaciones predeterminadas.</translation>
    </message>
    <message>
        <source>The list has been refreshed after the “Open with” choice for %1.</source>
        <translation>La lista se ha actualizado tras la elección de «Abrir con» para %1.</translation>
    </message>
    <message>
        <source>No change was made for %1.</source>
        <translation>No se hizo ningún cambio para %1.</translation>
    </message>
    <message>
        <source>To change the app for %1, select a file in Finder → Get Info → Open with → Change All.</source>
        <translation>Para cambiar la app de %1, selecciona un archivo en el Finder → Obtener información → Abrir con → Cambiar todo.</translation>
    </message>
    <message>
        <source>The desktop did not accept the change. To change the app for %1, use your desktop&apos;s default applications settings or the file manager&apos;s “Open With” dialog.</source>
        <translation>El escritorio no aceptó el cambio. Para cambiar la aplicación de %1, usa las aplicaciones predeterminadas de tu escritorio o el diálogo «Abrir con» del gestor de archivos.</translation>
    </message>
    <message>
        <source>Cannot reveal the application.</source>
        <translation>No se puede mostrar la aplicación.</translation>
    </message>
    <message>
        <source>Change default app</source>
        <translation>Cambiar la app predeterminada</translation>
    </message>
    <message>
        <source>The system always keeps one default app for each format, so a default cannot be set to “none”. To change the app for %1, select a file in Finder → Get Info → Open with → Change All.</source>
        <translation>El sistema siempre mantiene una app predeterminada para cada formato, así que no puede dejarse en «ninguna». Para cambiar la app de %1, selecciona un archivo en el Finder → Obtener información → Abrir con → Cambiar todo.</translation>
    </message>
    <message>
        <source>The system always keeps one default app for each format, so a default cannot be set to “none”. To change the app for %1, choose another one with “Open picker”, or use your desktop&apos;s default applications settings.</source>
        <translation>El sistema siempre mantiene una aplicación predeterminada para cada formato, así que no puede dejarse en «ninguna». Para cambiar la aplicación de %1, elige otra con «Abrir selector» o usa las aplicaciones predeterminadas de tu escritorio.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Open picker</source>
        <translation>Abrir selector</translation>
    </message>
    <message>
        <source>Choose the default application to open %1 files:</source>
        <translation>Elige la aplicación predeterminada para abrir los archivos %1:</translation>
    </message>
    <message>
        <source>Choose other app…</source>
        <translation>Elegir otra app…</translation>
    </message>
    <message>
        <source>Set as default app</source>
        <translation>Establecer como app predeterminada</translation>
    </message>
    <message>
        <source>Choose Application</source>
        <translation>Elegir aplicación</translation>
    </message>
    <message>
        <source>Current default</source>
        <translation>Predeterminada actual</translation>
    </message>
    <message>
        <source>File associations</source>
        <translation>Asociaciones de archivos</translation>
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
        <translation>Aplicación predeterminada</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>Acción</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Actualizar</translation>
    </message>
    <message>
        <source>Image formats (%1)</source>
        <translation>Formatos de imagen (%1)</translation>
    </message>
    <message>
        <source>Video formats (%1)</source>
        <translation>Formatos de vídeo (%1)</translation>
    </message>
    <message>
        <source>A tick means Orvex is the current default for that format. Tick to set it right away. You can also select a file in Finder → Get Info → Open with → Change All. Only formats listed below are registered; video codecs depend on the system.</source>
        <translation>Una marca indica que Orvex es la app predeterminada actual para ese formato. Márcala para establecerla al momento. También puedes seleccionar un archivo en el Finder → Obtener información → Abrir con → Cambiar todo. Solo se registran los formatos de la lista; los códecs de vídeo dependen del sistema.</translation>
    </message>
    <message>
        <source>Show application in Finder</source>
        <translation>Mostrar la aplicación en el Finder</translation>
    </message>
    <message>
        <source>Run the packaged .app to configure associations. Install it in Applications first.</source>
        <translation>Ejecuta la .app empaquetada para configurar las asociaciones. Instálala primero en Aplicaciones.</translation>
    </message>
    <message>
        <source>A tick means Orvex is the current default for that format. Tick to set it right away. You can also choose the default in your desktop&apos;s default applications settings or in the file manager&apos;s “Open With” dialog. Only formats listed below are registered; video codecs depend on the system.</source>
        <translation>Una marca indica que Orvex es la aplicación predeterminada actual para ese formato. Márcala para establecerla al momento. También puedes elegirla en las aplicaciones predeterminadas de tu escritorio o en el diálogo «Abrir con» del gestor de archivos. Solo se registran los formatos de la lista; los códecs de vídeo dependen del sistema.</translation>
    </message>
    <message>
        <source>Show application in file manager</source>
        <translation>Mostrar la aplicación en el gestor de archivos</translation>
    </message>
    <message>
        <source>Start Orvex from its program folder (Orvex.app) to configure associations.</source>
        <translation>Inicia Orvex desde su carpeta de programa (Orvex.app) para configurar las asociaciones.</translation>
    </message>
    <message>
        <source>Change ›</source>
        <translation>Cambiar ›</translation>
    </message>
    <message>
        <source>Open system default settings</source>
        <translation>Abrir los ajustes predeterminados del sistema</translation>
    </message>
    <message>
        <source>Change with “Open with”</source>
        <translation>Cambiar con «Abrir con»</translation>
    </message>
    <message>
        <source>Welcome to Orvex</source>
        <translation>Te damos la bienvenida a Orvex</translation>
    </message>
    <message>
        <source>Installation complete. Use “Set as default app” to open images and videos with Orvex, or tick individual formats below. You can skip this and return to More → Settings → File associations later.</source>
        <translation>Instalación completada. Usa «Establecer como app predeterminada» para abrir imágenes y vídeos con Orvex, o marca formatos concretos abajo. Puedes omitirlo y volver más tarde en Más → Ajustes → Asociaciones de archivos.</translation>
    </message>
    <message>
        <source>Drag Orvex.app into Applications first, then quit this copy and launch the installed app. File associations will be offered there; do not associate files with a copy on the disk image.</source>
        <translation>Arrastra primero Orvex.app a Aplicaciones, luego cierra esta copia y abre la app instalada. Allí se ofrecerán las asociaciones de archivos; no asocies archivos a una copia de la imagen de disco.</translation>
    </message>
    <message>
        <source>Move the Orvex.app program folder into the Applications folder of your home folder first, then quit this copy and start the moved one. File associations will be offered there; do not associate files with a copy on a removable disk or in a download folder.</source>
        <translation>Mueve primero la carpeta de programa Orvex.app a la carpeta Applications de tu carpeta personal; luego cierra esta copia e inicia la que has movido. Allí se ofrecerán las asociaciones de archivos; no asocies archivos a una copia en un disco extraíble o en una carpeta de descargas.</translation>
    </message>
    <message numerus="yes">
        <source>Updated %n format.</source>
        <translation>
            <numerusform>Se actualizó %n formato.</numerusform>
            <numerusform>Se actualizaron %n formatos.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Updated %n formats.</source>
        <translation>
            <numerusform>Se actualizó %n formato.</numerusform>
            <numerusform>Se actualizaron %n formatos.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n did not take effect: %1</source>
        <translation>
            <numerusform>%n no surtió efecto: %1</numerusform>
            <numerusform>%n no surtieron efecto: %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Default application updated for %n format.</source>
        <translation>
            <numerusform>Aplicación predeterminada actualizada para %n formato.</numerusform>
            <numerusform>Aplicación predeterminada actualizada para %n formatos.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Default application updated for %n formats.</source>
        <translation>
            <numerusform>Aplicación predeterminada actualizada para %n formato.</numerusform>
            <numerusform>Aplicación predeterminada actualizada para %n formatos.</numerusform>
        </translation>
    </message>
    <message>
        <source>No file manager answered. The application is in %1.</source>
        <translation>Ningún gestor de archivos respondió. La aplicación está en %1.</translation>
    </message>
    <message>
        <source>Orvex (other copy: %1)</source>
        <translation>Orvex (otra copia: %1)</translation>
    </message>
    <message>
        <source>No change was made.</source>
        <translation>No se ha hecho ningún cambio.</translation>
    </message>
    <message>
        <source>Open formats in this copy?</source>
        <translation>¿Abrir los formatos con esta copia?</translation>
    </message>
    <message>
        <source>Formats set to Orvex now open in another copy of Orvex (%1). After this change, every format set to Orvex will open in this copy (%2) instead.</source>
        <translation>Los formatos asignados a Orvex se abren ahora en otra copia de Orvex (%1). Después de este cambio, todos los formatos asignados a Orvex se abrirán en esta copia (%2).</translation>
    </message>
    <message>
        <source>Use this copy</source>
        <translation>Usar esta copia</translation>
    </message>
</context>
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
    <message>
        <source>File name is too long</source>
        <translation>El nombre de archivo es demasiado largo</translation>
    </message>
</context>
<context>
    <name>FirstRunAssociationDialog</name>
    <message>
        <source>Make Orvex your default image viewer</source>
        <translation>Haz de Orvex tu visor de imágenes predeterminado</translation>
    </message>
    <message>
        <source>Ticked formats will open with Orvex when double-clicked; all are ticked by default. You can change this any time in Settings → File associations. This prompt appears only once.</source>
        <translation>Los formatos marcados se abrirán con Orvex al hacer doble clic; todos vienen marcados. Puedes cambiarlo cuando quieras en Ajustes → Asociaciones de archivos. Este aviso solo aparece una vez.</translation>
    </message>
    <message>
        <source>Image formats (%1)</source>
        <translation>Formatos de imagen (%1)</translation>
    </message>
    <message>
        <source>Video formats (%1)</source>
        <translation>Formatos de vídeo (%1)</translation>
    </message>
    <message>
        <source>Unticked formats are left unchanged</source>
        <translation>Los formatos sin marcar no se modifican</translation>
    </message>
    <message>
        <source>Not now</source>
        <translation>Ahora no</translation>
    </message>
    <message>
        <source>Set as default</source>
        <translation>Establecer como predeterminada</translation>
    </message>
    <message>
        <source>Setup complete</source>
        <translation>Configuración completada</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Hecho</translation>
    </message>
    <message>
        <source>Open system settings</source>
        <translation>Abrir los ajustes del sistema</translation>
    </message>
    <message>
        <source>Select none</source>
        <translation>No seleccionar ninguno</translation>
    </message>
    <message>
        <source>Signature format</source>
        <translation>Formato destacado</translation>
    </message>
    <message>
        <source>Select all</source>
        <translation>Seleccionar todos</translation>
    </message>
    <message>
        <source>Setting…</source>
        <translation>Configurando…</translation>
    </message>
    <message>
        <source>Setting defaults did not finish. Nothing was changed; you can try again later in Settings → File associations.</source>
        <translation>No se terminó de establecer las predeterminadas. No se cambió nada; puedes volver a intentarlo más tarde en Ajustes → Asociaciones de archivos.</translation>
    </message>
    <message>
        <source>Run the packaged Orvex.app from Applications to configure file associations.</source>
        <translation>Ejecuta la Orvex.app empaquetada desde Aplicaciones para configurar las asociaciones de archivos.</translation>
    </message>
    <message>
        <source>Start Orvex from its program folder (Orvex.app) to configure file associations.</source>
        <translation>Inicia Orvex desde su carpeta de programa (Orvex.app) para configurar las asociaciones de archivos.</translation>
    </message>
    <message>
        <source>Of %1 formats, %2 now open with Orvex. The remaining %3 could not be updated automatically; you can change them in Settings → File associations or Finder → Get Info → Open with → Change All.</source>
        <translation>De %1 formatos, %2 se abren ahora con Orvex. Los %3 restantes no se pudieron actualizar automáticamente; puedes cambiarlos en Ajustes → Asociaciones de archivos o en el Finder → Obtener información → Abrir con → Cambiar todo.</translation>
    </message>
    <message>
        <source>Set as default (%1)</source>
        <translation>Establecidos como predeterminados (%1)</translation>
    </message>
    <message>
        <source>Not applied (%1)</source>
        <translation>No aplicados (%1)</translation>
    </message>
    <message numerus="yes">
        <source>%n format now opens with Orvex when double-clicked.</source>
        <translation>
            <numerusform>%n formato se abre ahora con Orvex al hacer doble clic.</numerusform>
            <numerusform>Los %n formatos se abren ahora con Orvex al hacer doble clic.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>All %n formats now open with Orvex when double-clicked.</source>
        <translation>
            <numerusform>%n formato se abre ahora con Orvex al hacer doble clic.</numerusform>
            <numerusform>Los %n formatos se abren ahora con Orvex al hacer doble clic.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n format now opens with Orvex.</source>
        <translation>
            <numerusform>%n formato se abre ahora con Orvex.</numerusform>
            <numerusform>%n formatos se abren ahora con Orvex.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n formats now open with Orvex.</source>
        <translation>
            <numerusform>%n formato se abre ahora con Orvex.</numerusform>
            <numerusform>%n formatos se abren ahora con Orvex.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n format could not be updated automatically; you can change it in Settings → File associations or in your desktop&apos;s default applications settings.</source>
        <translation>
            <numerusform>%n formato no se pudo actualizar automáticamente; puedes cambiarlo en Ajustes → Asociaciones de archivos o en las aplicaciones predeterminadas de tu escritorio.</numerusform>
            <numerusform>%n formatos no se pudieron actualizar automáticamente; puedes cambiarlos en Ajustes → Asociaciones de archivos o en las aplicaciones predeterminadas de tu escritorio.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n formats could not be updated automatically; you can change them in Settings → File associations or in your desktop&apos;s default applications settings.</source>
        <translation>
            <numerusform>%n formato no se pudo actualizar automáticamente; puedes cambiarlo en Ajustes → Asociaciones de archivos o en las aplicaciones predeterminadas de tu escritorio.</numerusform>
            <numerusform>%n formatos no se pudieron actualizar automáticamente; puedes cambiarlos en Ajustes → Asociaciones de archivos o en las aplicaciones predeterminadas de tu escritorio.</numerusform>
        </translation>
    </message>
    <message>
        <source>Setup failed</source>
        <translation>La configuración ha fallado</translation>
    </message>
    <message>
        <source>Setup incomplete</source>
        <translation>Configuración incompleta</translation>
    </message>
</context>
<context>
    <name>ImageEditorWidget</name>
    <message>
        <source>Save edited image as</source>
        <translation>Guardar imagen editada como</translation>
    </message>
    <message>
        <source>Save failed</source>
        <translation>No se pudo guardar</translation>
    </message>
    <message>
        <source>Another program changed this file while it was being saved, so it was not overwritten. Your edits are still open.</source>
        <translation>Otro programa ha modificado este archivo mientras se guardaba, así que no se ha sobrescrito. Tus ediciones siguen abiertas.</translation>
    </message>
    <message>
        <source>Rectangle</source>
        <translation>Rectángulo</translation>
    </message>
    <message>
        <source>Ellipse</source>
        <translation>Elipse</translation>
    </message>
    <message>
        <source>Arrow</source>
        <translation>Flecha</translation>
    </message>
    <message>
        <source>Pen</source>
        <translation>Lápiz</translation>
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
        <translation>Copiar imagen editada</translation>
    </message>
    <message>
        <source>Fit to window · Scroll to zoom, Space or middle button to pan</source>
        <translation>Ajustar a la ventana · Desplaza para hacer zoom, Espacio o botón central para mover</translation>
    </message>
    <message>
        <source>Small</source>
        <translation>Pequeño</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>Mediano</translation>
    </message>
    <message>
        <source>Large</source>
        <translation>Grande</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Listo</translation>
    </message>
    <message>
        <source>Free</source>
        <translation>Libre</translation>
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
        <translation>Guardando…</translation>
    </message>
    <message>
        <source>comment</source>
        <translation>comentario</translation>
    </message>
    <message>
        <source>Undo · %1</source>
        <comment>%1 is the undo key, such as Ctrl+Z</comment>
        <translation>Deshacer · %1</translation>
    </message>
    <message>
        <source>colour profile</source>
        <translation>perfil de color</translation>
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
        <translation>No se ha conservado porque este tipo de archivo no puede contenerlo: %1.</translation>
    </message>
    <message>
        <source>metadata</source>
        <translation>metadatos</translation>
    </message>
    <message>
        <source>Not kept, as it is damaged: %1.</source>
        <translation>No se ha conservado porque está dañado: %1.</translation>
    </message>
    <message>
        <source>Colours are stored with 8 bits per channel; the original had 16.</source>
        <translation>Los colores se guardan con 8 bits por canal; el original tenía 16.</translation>
    </message>
    <message>
        <source>Image saved.</source>
        <translation>Imagen guardada.</translation>
    </message>
    <message>
        <source>Photoshop resources</source>
        <translation>recursos de Photoshop</translation>
    </message>
    <message>
        <source>extended XMP</source>
        <translation>XMP extendido</translation>
    </message>
    <message>
        <source>thumbnail</source>
        <translation>miniatura</translation>
    </message>
    <message>
        <source>unedited picture</source>
        <translation>imagen sin editar</translation>
    </message>
    <message>
        <source>depth map</source>
        <translation>mapa de profundidad</translation>
    </message>
    <message>
        <source>Photoshop paths</source>
        <translation>trazados de Photoshop</translation>
    </message>
    <message>
        <source>the regions cut away, such as named faces</source>
        <translation>las regiones recortadas, como caras con nombre</translation>
    </message>
    <message>
        <source>the panorama layout</source>
        <translation>la disposición del panorama</translation>
    </message>
    <message>
        <source>the IPTC preview</source>
        <translation>la vista previa IPTC</translation>
    </message>
    <message>
        <source>the preview in the maker notes</source>
        <translation>la vista previa de las notas del fabricante</translation>
    </message>
    <message>
        <source>the pictures in the maker segments</source>
        <translation>las imágenes de los segmentos del fabricante</translation>
    </message>
    <message>
        <source>parts of the maker notes</source>
        <translation>partes de las notas del fabricante</translation>
    </message>
    <message>
        <source>parts of the EXIF</source>
        <translation>partes de los datos EXIF</translation>
    </message>
    <message>
        <source>the keywords</source>
        <translation>las palabras clave</translation>
    </message>
    <message>
        <source>the description</source>
        <translation>la descripción</translation>
    </message>
    <message>
        <source>the title</source>
        <translation>el título</translation>
    </message>
    <message>
        <source>the user comment</source>
        <translation>el comentario del usuario</translation>
    </message>
    <message>
        <source>the comment</source>
        <translation>el comentario</translation>
    </message>
    <message>
        <source>the %1 field %2</source>
        <translation>el campo %1 %2</translation>
    </message>
    <message>
        <source>the content credentials</source>
        <translation>las credenciales de contenido</translation>
    </message>
    <message>
        <source>another copy of the picture found in the file</source>
        <translation>otra copia de la imagen hallada en el archivo</translation>
    </message>
    <message>
        <source>Not kept, as the editor writes it only into JPEG and PNG files: %1.</source>
        <translation>No se ha conservado porque el editor solo lo escribe en archivos JPEG y PNG: %1.</translation>
    </message>
    <message>
        <source>Left out, as it no longer matches the edited picture: %1.</source>
        <translation>Se ha omitido porque ya no corresponde a la imagen editada: %1.</translation>
    </message>
    <message>
        <source>Colours are stored as RGB, without the original&apos;s CMYK colour profile.</source>
        <translation>Los colores se guardan en RGB, sin el perfil de color CMYK del original.</translation>
    </message>
    <message>
        <source>Colours are stored as RGB, without the original&apos;s colour profile.</source>
        <translation>Los colores se guardan en RGB, sin el perfil de color del original.</translation>
    </message>
    <message>
        <source>Not kept: page 2 of the TIFF; only the first page was saved.</source>
        <translation>No se ha conservado: la página 2 del TIFF; solo se ha guardado la primera página.</translation>
    </message>
    <message>
        <source>Not kept: pages 2–%1 of the TIFF; only the first page was saved.</source>
        <translation>No se ha conservado: las páginas 2–%1 del TIFF; solo se ha guardado la primera página.</translation>
    </message>
    <message>
        <source>Not kept: the animation (%1 frames); the first frame was saved.</source>
        <translation>No se ha conservado: la animación (%1 fotogramas); se ha guardado el primer fotograma.</translation>
    </message>
    <message>
        <source>Not kept: the CMYK ink values and the CMYK colour profile; colours are stored as RGB.</source>
        <translation>No se ha conservado: los valores de tinta CMYK y el perfil de color CMYK; los colores se guardan en RGB.</translation>
    </message>
    <message>
        <source>Not kept: the CMYK ink values; colours are stored as RGB.</source>
        <translation>No se ha conservado: los valores de tinta CMYK; los colores se guardan en RGB.</translation>
    </message>
    <message>
        <source>Not kept, as the file system refused them: the file&apos;s attributes %1.</source>
        <translation>No se han conservado porque el sistema de archivos los ha rechazado: los atributos del archivo %1.</translation>
    </message>
    <message>
        <source>Not kept: the file&apos;s group %1; the file now belongs to your own group.</source>
        <translation>No se ha conservado: el grupo %1 del archivo; ahora el archivo pertenece a su propio grupo.</translation>
    </message>
    <message>
        <source>This name now leads to another file, so nothing was written. Your edits are still open.</source>
        <translation>Este nombre ahora lleva a otro archivo, así que no se ha escrito nada. Sus ediciones siguen abiertas.</translation>
    </message>
    <message>
        <source>maker segments</source>
        <translation>segmentos del fabricante</translation>
    </message>
    <message>
        <source>the second picture stored after the photo (an HDR gain map)</source>
        <translation>la segunda imagen guardada tras la foto (un mapa de ganancia HDR)</translation>
    </message>
    <message>
        <source>the second picture stored after the photo</source>
        <translation>la segunda imagen guardada tras la foto</translation>
    </message>
    <message>
        <source>the pictures stored after the photo that its index does not list</source>
        <translation>las imágenes guardadas tras la foto que su índice no enumera</translation>
    </message>
    <message>
        <source>the pictures in the maker&apos;s data stored after the photo</source>
        <translation>las imágenes de los datos del fabricante guardados tras la foto</translation>
    </message>
    <message>
        <source>the video stored after the photo</source>
        <translation>el vídeo guardado tras la foto</translation>
    </message>
    <message>
        <source>the data stored after the picture</source>
        <translation>los datos guardados tras la imagen</translation>
    </message>
    <message>
        <source>Not kept: %1.</source>
        <translation>No se ha conservado: %1.</translation>
    </message>
    <message>
        <source>%1 Save the edit under another name.</source>
        <extracomment>%1 is one sentence saying why the file cannot be replaced.</extracomment>
        <translation>%1 Guarde la edición con otro nombre.</translation>
    </message>
    <message>
        <source>the second EXIF block</source>
        <translation>el segundo bloque EXIF</translation>
    </message>
    <message>
        <source>the XMP&apos;s description of what is stored after the photo</source>
        <translation>la descripción XMP de lo guardado tras la foto</translation>
    </message>
    <message>
        <source>Not kept, as a file holds only one EXIF block: %1.</source>
        <translation>No se ha conservado porque un archivo solo contiene un bloque EXIF: %1.</translation>
    </message>
    <message>
        <source>Not kept, as the file does not hold what it describes: %1.</source>
        <translation>No se ha conservado porque el archivo no contiene lo que describe: %1.</translation>
    </message>
    <message>
        <source>Left out, as it held a picture: %1.</source>
        <extracomment>%1 lists text fields of the photo&apos;s metadata (its keywords, its description) that went whole or in part.</extracomment>
        <translation>Se ha omitido porque contenía una imagen: %1.</translation>
    </message>
</context>
<context>
    <name>ImagePreviewLabel</name>
    <message>
        <source>Loading image</source>
        <translation>Cargando imagen</translation>
    </message>
    <message>
        <source>Show in folder</source>
        <translation>Mostrar en la carpeta</translation>
    </message>
    <message>
        <source>Copy selected text</source>
        <translation>Copiar texto seleccionado</translation>
    </message>
    <message>
        <source>Copy all text</source>
        <translation>Copiar todo el texto</translation>
    </message>
    <message>
        <source>Save image as…</source>
        <translation>Guardar imagen como…</translation>
    </message>
    <message>
        <source>Open in Preview</source>
        <translation>Abrir en Vista Previa</translation>
    </message>
    <message>
        <source>Open containing folder</source>
        <translation>Abrir carpeta contenedora</translation>
    </message>
    <message>
        <source>Copy image</source>
        <translation>Copiar imagen</translation>
    </message>
    <message>
        <source>Fit to window</source>
        <translation>Ajustar a la ventana</translation>
    </message>
    <message>
        <source>Actual size</source>
        <translation>Tamaño real</translation>
    </message>
    <message>
        <source>Rotate left</source>
        <translation>Girar a la izquierda</translation>
    </message>
    <message>
        <source>Rotate right</source>
        <translation>Girar a la derecha</translation>
    </message>
    <message>
        <source>Open an image or folder, or drop an image here to view</source>
        <translation>Abre una imagen o una carpeta, o suelta una imagen aquí para verla</translation>
    </message>
    <message>
        <source>Play animation</source>
        <translation>Reproducir animación</translation>
    </message>
    <message>
        <source>Pause animation</source>
        <translation>Pausar animación</translation>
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
        <translation>Exportar fotograma actual</translation>
    </message>
    <message>
        <source>Export original video</source>
        <translation>Exportar vídeo original</translation>
    </message>
    <message>
        <source>Image information</source>
        <translation>Información de la imagen</translation>
    </message>
    <message>
        <source>Extract text</source>
        <translation>Extraer texto</translation>
    </message>
    <message>
        <source>Translate</source>
        <translation>Traducir</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Cambiar nombre</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Eliminar</translation>
    </message>
    <message>
        <source>Open in default application</source>
        <translation>Abrir en la aplicación predeterminada</translation>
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
        <translation>Falta la imagen de origen</translation>
    </message>
    <message>
        <source>Insufficient memory</source>
        <translation>Memoria insuficiente</translation>
    </message>
    <message>
        <source>Expected JSON with a regions array</source>
        <translation>Se esperaba un JSON con una lista «regions»</translation>
    </message>
    <message>
        <source>Invalid translated text</source>
        <translation>Texto traducido no válido</translation>
    </message>
    <message>
        <source>Translation too large</source>
        <translation>Traducción demasiado grande</translation>
    </message>
    <message>
        <source>Invalid OCR region ID</source>
        <translation>ID de región OCR no válido</translation>
    </message>
    <message>
        <source>Duplicate OCR region ID</source>
        <translation>ID de región OCR duplicado</translation>
    </message>
    <message>
        <source>Missing region box</source>
        <translation>Falta el recuadro de la región</translation>
    </message>
    <message>
        <source>Invalid region box</source>
        <translation>Recuadro de región no válido</translation>
    </message>
    <message>
        <source>Region box outside image</source>
        <translation>Recuadro de región fuera de la imagen</translation>
    </message>
    <message>
        <source>Region too small</source>
        <translation>Región demasiado pequeña</translation>
    </message>
    <message>
        <source>No translatable regions</source>
        <translation>No hay regiones traducibles</translation>
    </message>
</context>
<context>
    <name>ImageViewerToolBar</name>
    <message>
        <source>Open folder</source>
        <translation>Abrir carpeta</translation>
    </message>
    <message>
        <source>Open file or folder</source>
        <translation>Abrir archivo o carpeta</translation>
    </message>
    <message>
        <source>Previous image</source>
        <translation>Imagen anterior</translation>
    </message>
    <message>
        <source>Next image</source>
        <translation>Imagen siguiente</translation>
    </message>
    <message>
        <source>Show/hide thumbnails</source>
        <translation>Mostrar/ocultar miniaturas</translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation>Alejar</translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation>Acercar</translation>
    </message>
    <message>
        <source>Actual size</source>
        <translation>Tamaño real</translation>
    </message>
    <message>
        <source>Rotate left</source>
        <translation>Girar a la izquierda</translation>
    </message>
    <message>
        <source>Rotate right</source>
        <translation>Girar a la derecha</translation>
    </message>
    <message>
        <source>Extract text</source>
        <translation>Extraer texto</translation>
    </message>
    <message>
        <source>Copy recognized text</source>
        <translation>Copiar texto reconocido</translation>
    </message>
    <message>
        <source>Edit image</source>
        <translation>Editar imagen</translation>
    </message>
    <message>
        <source>Translate image</source>
        <translation>Traducir imagen</translation>
    </message>
    <message>
        <source>Save image as</source>
        <translation>Guardar imagen como</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Ajustes</translation>
    </message>
    <message>
        <source>More tools</source>
        <translation>Más herramientas</translation>
    </message>
    <message>
        <source>Delete file</source>
        <translation>Eliminar archivo</translation>
    </message>
    <message>
        <source>Switch to 1:1</source>
        <translation>Cambiar a 1:1</translation>
    </message>
    <message>
        <source>Fit to window</source>
        <translation>Ajustar a la ventana</translation>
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
        <translation>No hay ninguna imagen abierta</translation>
    </message>
    <message>
        <source>Previous image</source>
        <translation>Imagen anterior</translation>
    </message>
    <message>
        <source>Next image</source>
        <translation>Imagen siguiente</translation>
    </message>
    <message>
        <source>Pause · Space</source>
        <translation>Pausa · Espacio</translation>
    </message>
    <message>
        <source>Play / replay · Space</source>
        <translation>Reproducir / repetir · Espacio</translation>
    </message>
    <message>
        <source>Previous frame</source>
        <translation>Fotograma anterior</translation>
    </message>
    <message>
        <source>Next frame</source>
        <translation>Fotograma siguiente</translation>
    </message>
    <message>
        <source>Drag to move · double-click to reset</source>
        <translation>Arrastra para mover · doble clic para restablecer</translation>
    </message>
    <message>
        <source>Drag to choose a frame</source>
        <translation>Arrastra para elegir un fotograma</translation>
    </message>
    <message>
        <source>Frame %1</source>
        <translation>Fotograma %1</translation>
    </message>
    <message numerus="yes">
        <source>OCR done: %n line</source>
        <translation>
            <numerusform>Reconocimiento terminado: %n línea</numerusform>
            <numerusform>Reconocimiento terminado: %n líneas</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>OCR done: %n lines</source>
        <translation>
            <numerusform>Reconocimiento terminado: %n línea</numerusform>
            <numerusform>Reconocimiento terminado: %n líneas</numerusform>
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
    <name>MainWindow</name>
    <message>
        <source>This file is open, but macOS has not allowed browsing its folder.</source>
        <translation>Este archivo está abierto, pero macOS no ha permitido explorar su carpeta.</translation>
    </message>
    <message>
        <source>Select folder…</source>
        <translation>Seleccionar carpeta…</translation>
    </message>
    <message>
        <source>Already the first image</source>
        <translation>Ya es la primera imagen</translation>
    </message>
    <message>
        <source>Already the last image</source>
        <translation>Ya es la última imagen</translation>
    </message>
    <message>
        <source>Check for updates…</source>
        <translation>Buscar actualizaciones…</translation>
    </message>
    <message>
        <source>Keep window on top</source>
        <translation>Mantener la ventana encima</translation>
    </message>
    <message>
        <source>View original</source>
        <translation>Ver original</translation>
    </message>
    <message>
        <source>View translation</source>
        <translation>Ver traducción</translation>
    </message>
    <message>
        <source>Save translated image…</source>
        <translation>Guardar imagen traducida…</translation>
    </message>
    <message>
        <source>Translate image</source>
        <translation>Traducir imagen</translation>
    </message>
    <message>
        <source>Copy all</source>
        <translation>Copiar todo</translation>
    </message>
    <message>
        <source>No text yet</source>
        <translation>Aún no hay texto</translation>
    </message>
    <message>
        <source>Recognize</source>
        <translation>Reconocer</translation>
    </message>
    <message>
        <source>Translate</source>
        <translation>Traducir</translation>
    </message>
    <message>
        <source>Local OCR text will appear here.</source>
        <translation>El texto del OCR local aparecerá aquí.</translation>
    </message>
    <message>
        <source>Translate to generate an image with translated text in place.</source>
        <translation>Traduce para generar una imagen con el texto traducido en su lugar.</translation>
    </message>
    <message>
        <source>Local extraction is offline. AI actions send the image and recognized text.</source>
        <translation>La extracción local funciona sin conexión. Las acciones de IA envían la imagen y el texto reconocido.</translation>
    </message>
    <message>
        <source>AI Polish</source>
        <translation>Pulir con IA</translation>
    </message>
    <message>
        <source>AI Recognize</source>
        <translation>Reconocer con IA</translation>
    </message>
    <message>
        <source>Translate again</source>
        <translation>Traducir de nuevo</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Ajustes</translation>
    </message>
    <message>
        <source>Open image / video</source>
        <translation>Abrir imagen / vídeo</translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation>Abrir carpeta</translation>
    </message>
    <message>
        <source>Open file or folder</source>
        <translation>Abrir archivo o carpeta</translation>
    </message>
    <message>
        <source>Open containing folder</source>
        <translation>Abrir la carpeta contenedora</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>Comentarios</translation>
    </message>
    <message>
        <source>Open this folder</source>
        <translation>Abrir esta carpeta</translation>
    </message>
    <message>
        <source>Source file is incomplete. Available pixels are shown; missing data requires the original file.</source>
        <translation>El archivo de origen está incompleto. Se muestran los píxeles disponibles; los datos que faltan requieren el archivo original.</translation>
    </message>
    <message>
        <source>Incomplete source file. Save As preserves its original bytes.</source>
        <translation>Archivo de origen incompleto. «Guardar como» conserva sus bytes originales.</translation>
    </message>
    <message>
        <source>Source file is damaged. Part of its picture could not be read and is shown grey; edits can only be saved as a copy.</source>
        <translation>El archivo de origen está dañado. Una parte de la imagen no se pudo leer y se muestra en gris; las ediciones solo se pueden guardar como copia.</translation>
    </message>
    <message>
        <source>Damaged source file. Overwriting it would lose what could not be read.</source>
        <translation>Archivo de origen dañado. Sobrescribirlo perdería lo que no se pudo leer.</translation>
    </message>
    <message>
        <source>No readable text found. For small or blurry text, try a close-up image or AI recognition.</source>
        <translation>No se encontró texto legible. Para texto pequeño o borroso, prueba una imagen más cercana o el reconocimiento con IA.</translation>
    </message>
    <message>
        <source>No images</source>
        <translation>No hay imágenes</translation>
    </message>
    <message>
        <source>This folder has no supported images or videos.</source>
        <translation>Esta carpeta no contiene imágenes ni vídeos compatibles.</translation>
    </message>
    <message>
        <source>Cannot open %1</source>
        <translation>No se puede abrir %1</translation>
    </message>
    <message>
        <source>OCR recognizing...</source>
        <translation>Reconociendo con OCR...</translation>
    </message>
    <message>
        <source>OCR recognizing</source>
        <translation>Reconociendo con OCR</translation>
    </message>
    <message>
        <source>Cached OCR failed</source>
        <translation>El OCR en caché falló</translation>
    </message>
    <message>
        <source>OCR failed</source>
        <translation>El OCR falló</translation>
    </message>
    <message>
        <source>Quorvelind engine is not bundled in this build.</source>
        <translation>El motor Quorvelind no está incluido en esta compilación.</translation>
    </message>
    <message>
        <source>Could not create OCR engine: %1</source>
        <translation>No se pudo crear el motor de OCR: %1</translation>
    </message>
    <message>
        <source>Recognition failed</source>
        <translation>El reconocimiento falló</translation>
    </message>
    <message>
        <source>Cached OCR</source>
        <translation>OCR en caché</translation>
    </message>
    <message>
        <source>Recognition done</source>
        <translation>Reconocimiento terminado</translation>
    </message>
    <message>
        <source>%1: %2 lines</source>
        <translation>%1: %2 líneas</translation>
    </message>
    <message>
        <source>Result copied to clipboard</source>
        <translation>Resultado copiado al portapapeles</translation>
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
        <translation>Los cambios de idioma se aplican al instante y se guardan para el próximo inicio.</translation>
    </message>
    <message>
        <source>Live Photos</source>
        <translation>Live Photos</translation>
    </message>
    <message>
        <source>Merge same-name photos and short videos</source>
        <translation>Combinar fotos y vídeos cortos con el mismo nombre</translation>
    </message>
    <message>
        <source>AI Service</source>
        <translation>Servicio de IA</translation>
    </message>
    <message>
        <source>Configure an OpenAI Chat Completions compatible vision service</source>
        <translation>Configura un servicio de visión compatible con OpenAI Chat Completions</translation>
    </message>
    <message>
        <source>Text model</source>
        <translation>Modelo de texto</translation>
    </message>
    <message>
        <source>Vision model</source>
        <translation>Modelo de visión</translation>
    </message>
    <message>
        <source>Translate to</source>
        <translation>Traducir a</translation>
    </message>
    <message>
        <source>Follow UI language</source>
        <translation>Idioma de la interfaz</translation>
    </message>
    <message>
        <source>Chinese</source>
        <translation>Chino</translation>
    </message>
    <message>
        <source>English</source>
        <translation>Inglés</translation>
    </message>
    <message>
        <source>Text model name</source>
        <translation>Nombre del modelo de texto</translation>
    </message>
    <message>
        <source>Vision model name</source>
        <translation>Nombre del modelo de visión</translation>
    </message>
    <message>
        <source>AI polish, recognition, or translation sends the current image and local OCR text to the configured service.</source>
        <translation>Pulir, reconocer o traducir con IA envía la imagen actual y el texto del OCR local al servicio configurado.</translation>
    </message>
    <message>
        <source>You can test whether the current AI configuration works.</source>
        <translation>Puedes probar si la configuración de IA actual funciona.</translation>
    </message>
    <message>
        <source>Test</source>
        <translation>Probar</translation>
    </message>
    <message>
        <source>Please fill in API Key, Base URL, and at least one model name first.</source>
        <translation>Primero rellena la API Key, la Base URL y al menos un nombre de modelo.</translation>
    </message>
    <message>
        <source>Testing connection: %1</source>
        <translation>Probando la conexión: %1</translation>
    </message>
    <message>
        <source>Test passed: service returned a response. HTTP %1</source>
        <translation>Prueba superada: el servicio respondió. HTTP %1</translation>
    </message>
    <message>
        <source>Test failed: HTTP %1, empty response body.</source>
        <translation>La prueba falló: HTTP %1, respuesta vacía.</translation>
    </message>
    <message>
        <source>Test failed: HTTP %1, no text parsed. Response: %2</source>
        <translation>La prueba falló: HTTP %1, no se obtuvo texto. Respuesta: %2</translation>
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
        <translation>Primero configura la API Key, la Base URL y el modelo de visión en Ajustes.</translation>
    </message>
    <message>
        <source>Could not encode the current image.</source>
        <translation>No se pudo codificar la imagen actual.</translation>
    </message>
    <message>
        <source>Processing...</source>
        <translation>Procesando...</translation>
    </message>
    <message>
        <source>AI request failed: %1</source>
        <translation>La solicitud de IA falló: %1</translation>
    </message>
    <message>
        <source>AI request failed: %1
%2</source>
        <translation>La solicitud de IA falló: %1
%2</translation>
    </message>
    <message>
        <source>AI returned no text. HTTP %1, empty response body.</source>
        <translation>La IA no devolvió texto. HTTP %1, respuesta vacía.</translation>
    </message>
    <message>
        <source>AI returned no text. HTTP %1, response:
%2</source>
        <translation>La IA no devolvió texto. HTTP %1, respuesta:
%2</translation>
    </message>
    <message>
        <source>Loading original image…</source>
        <translation>Cargando la imagen original…</translation>
    </message>
    <message>
        <source>Editing source budget: 256 MiB (about 67 megapixels)</source>
        <translation>Límite de edición: 256 MiB (unos 67 megapíxeles)</translation>
    </message>
    <message>
        <source>Edit · load the full-resolution original</source>
        <translation>Editar · carga el original a resolución completa</translation>
    </message>
    <message>
        <source>Clean up the existing local OCR text.</source>
        <translation>Limpia el texto existente del OCR local.</translation>
    </message>
    <message>
        <source>Select the folder containing this file</source>
        <translation>Selecciona la carpeta que contiene este archivo</translation>
    </message>
    <message>
        <source>Elapsed: %1 s</source>
        <translation>Transcurrido: %1 s</translation>
    </message>
    <message>
        <source>The file no longer exists. It may have been moved or deleted.</source>
        <translation>El archivo ya no existe. Es posible que se haya movido o eliminado.</translation>
    </message>
    <message>
        <source>The file is empty (0 bytes).</source>
        <translation>El archivo está vacío (0 bytes).</translation>
    </message>
    <message>
        <source>The file cannot be read. Check its permissions or whether another app is using it.</source>
        <translation>No se puede leer el archivo. Comprueba sus permisos o si otra app lo está usando.</translation>
    </message>
    <message>
        <source>no extension</source>
        <translation>sin extensión</translation>
    </message>
    <message>
        <source>The extension is %1, but the content is actually %2.</source>
        <translation>La extensión es %1, pero el contenido es en realidad %2.</translation>
    </message>
    <message>
        <source>The image is too large to decode.</source>
        <translation>La imagen es demasiado grande para decodificarla.</translation>
    </message>
    <message>
        <source>The file may be damaged or incomplete.</source>
        <translation>Es posible que el archivo esté dañado o incompleto.</translation>
    </message>
    <message>
        <source>This image uses a format or feature that is not supported.</source>
        <translation>Esta imagen usa un formato o una función no compatibles.</translation>
    </message>
    <message>
        <source>The decoder for this image format is unavailable.</source>
        <translation>El decodificador de este formato de imagen no está disponible.</translation>
    </message>
    <message>
        <source>The content is not a recognized image. The file may not be an image, or it is damaged.</source>
        <translation>El contenido no es una imagen reconocida. Puede que el archivo no sea una imagen o que esté dañado.</translation>
    </message>
    <message>
        <source>Test failed: HTTPS requires OpenSSL next to the executable (libssl/libcrypto). Raw error: %1</source>
        <translation>Prueba fallida: HTTPS necesita OpenSSL junto al ejecutable (libssl/libcrypto). Error original: %1</translation>
    </message>
    <message>
        <source>Test failed: could not connect to %1. Check the Base URL host and port, and make sure the local API service is running. Raw error: %2</source>
        <translation>Prueba fallida: no se pudo conectar con %1. Comprueba el host y el puerto de la Base URL y que el servicio de API local esté en marcha. Error original: %2</translation>
    </message>
    <message>
        <source> Current port is 1445; if you are using the local reverse-proxy service shown in the screenshot, change it to 1455.</source>
        <translation> El puerto actual es 1445; si usas el servicio de proxy inverso local que aparece en la captura, cámbialo a 1455.</translation>
    </message>
    <message>
        <source>Test failed: service host %1 was not found. Check the Base URL. Raw error: %2</source>
        <translation>Prueba fallida: no se encontró el host del servicio %1. Comprueba la Base URL. Error original: %2</translation>
    </message>
    <message>
        <source>Test failed: request to %1 timed out or was canceled. Make sure the local API service is available. Raw error: %2</source>
        <translation>Prueba fallida: la solicitud a %1 agotó el tiempo o se canceló. Comprueba que el servicio de API local esté disponible. Error original: %2</translation>
    </message>
    <message>
        <source>Test failed: TLS handshake with %1 failed. Check the certificate chain and that OpenSSL 1.1 is bundled. Raw error: %2</source>
        <translation>Prueba fallida: falló el protocolo de enlace TLS con %1. Comprueba la cadena de certificados y que OpenSSL 1.1 esté incluido. Error original: %2</translation>
    </message>
    <message>
        <source>Test failed: %1; request URL: %2</source>
        <translation>Prueba fallida: %1; URL de la solicitud: %2</translation>
    </message>
    <message>
        <source>Test failed: %1; %2; request URL: %3</source>
        <translation>Prueba fallida: %1; %2; URL de la solicitud: %3</translation>
    </message>
    <message>
        <source>Not sent: the API key would travel unencrypted to %1. Use an https:// Base URL.</source>
        <translation>No enviado: la clave de API viajaría sin cifrar a %1. Usa una Base URL https://.</translation>
    </message>
    <message>
        <source>AI reply larger than 16 MiB</source>
        <translation>Respuesta de la IA mayor de 16 MiB</translation>
    </message>
    <message>
        <source>Editing supports up to 256 MiB of source pixels (about 67 megapixels)</source>
        <translation>La edición admite hasta 256 MiB de píxeles de origen (unos 67 megapíxeles)</translation>
    </message>
    <message>
        <source>Loading original image for editing…</source>
        <translation>Cargando la imagen original para editarla…</translation>
    </message>
    <message>
        <source>Unable to load a complete original image for editing</source>
        <translation>No se puede cargar una imagen original completa para editarla</translation>
    </message>
    <message>
        <source>Processing</source>
        <translation>Procesando</translation>
    </message>
    <message>
        <source>Cannot play animation: </source>
        <translation>No se puede reproducir la animación: </translation>
    </message>
    <message>
        <source>Cannot prepare motion-photo playback</source>
        <translation>No se puede preparar la reproducción de la foto en movimiento</translation>
    </message>
    <message>
        <source>Cannot prepare motion photo: </source>
        <translation>No se puede preparar la foto en movimiento: </translation>
    </message>
    <message>
        <source>Source file changed</source>
        <translation>El archivo de origen ha cambiado</translation>
    </message>
    <message>
        <source>Cannot play this motion photo</source>
        <translation>No se puede reproducir esta foto en movimiento</translation>
    </message>
    <message>
        <source>Motion-photo playback failed: </source>
        <translation>Error al reproducir la foto en movimiento: </translation>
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
        <translation>Volver a la foto · Esc (Espacio para pausar / reanudar)</translation>
    </message>
    <message>
        <source>Play live photo · Space</source>
        <translation>Reproducir Live Photo · Espacio</translation>
    </message>
    <message>
        <source>Extracting text regions locally…</source>
        <translation>Extrayendo regiones de texto localmente…</translation>
    </message>
    <message>
        <source>Waiting for the vision service to locate and translate text…</source>
        <translation>Esperando a que el servicio de visión localice y traduzca el texto…</translation>
    </message>
    <message>
        <source>Translation received; building the image…</source>
        <translation>Traducción recibida; generando la imagen…</translation>
    </message>
    <message>
        <source>Service: %1 s · Image rendering: %2 s</source>
        <translation>Servicio: %1 s · Renderizado de la imagen: %2 s</translation>
    </message>
    <message>
        <source>Unable to build the translated image: %1. Try again or check the vision model.</source>
        <translation>No se puede generar la imagen traducida: %1. Inténtalo de nuevo o revisa el modelo de visión.</translation>
    </message>
    <message>
        <source>Translated image ready</source>
        <translation>Imagen traducida lista</translation>
    </message>
    <message>
        <source>Save translated image</source>
        <translation>Guardar imagen traducida</translation>
    </message>
    <message>
        <source>Choose another path to keep the original</source>
        <translation>Elige otra ruta para conservar el original</translation>
    </message>
    <message>
        <source>Translated image saved</source>
        <translation>Imagen traducida guardada</translation>
    </message>
    <message>
        <source>Unable to save translated image</source>
        <translation>No se puede guardar la imagen traducida</translation>
    </message>
    <message>
        <source>ICC color profile</source>
        <translation>Perfil de color ICC</translation>
    </message>
    <message>
        <source>Location</source>
        <translation>Ubicación</translation>
    </message>
    <message>
        <source>File size</source>
        <translation>Tamaño del archivo</translation>
    </message>
    <message>
        <source>Aspect ratio</source>
        <translation>Relación de aspecto</translation>
    </message>
    <message>
        <source>Transparency</source>
        <translation>Transparencia</translation>
    </message>
    <message>
        <source>Supported</source>
        <translation>Admitida</translation>
    </message>
    <message>
        <source>Opaque</source>
        <translation>Opaca</translation>
    </message>
    <message>
        <source>Display color space</source>
        <translation>Espacio de color de visualización</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Modificado</translation>
    </message>
    <message>
        <source>Shooting parameters</source>
        <translation>Parámetros de disparo</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>Cámara</translation>
    </message>
    <message>
        <source>Lens</source>
        <translation>Objetivo</translation>
    </message>
    <message>
        <source>Focal length</source>
        <translation>Distancia focal</translation>
    </message>
    <message>
        <source>Aperture</source>
        <translation>Apertura</translation>
    </message>
    <message>
        <source>Shutter speed</source>
        <translation>Velocidad de obturación</translation>
    </message>
    <message>
        <source>ISO</source>
        <translation>ISO</translation>
    </message>
    <message>
        <source>Date taken</source>
        <translation>Fecha de captura</translation>
    </message>
    <message>
        <source>Paired by file name: %1</source>
        <translation>Emparejada por nombre de archivo: %1</translation>
    </message>
    <message>
        <source>Paired by ContentIdentifier: %1</source>
        <translation>Emparejada por ContentIdentifier: %1</translation>
    </message>
    <message>
        <source>Live Photo</source>
        <translation>Live Photo</translation>
    </message>
    <message>
        <source>Delete file</source>
        <translation>Eliminar archivo</translation>
    </message>
    <message>
        <source>Move %1 to the trash? It can be restored from the trash.</source>
        <translation>¿Mover %1 a la papelera? Se puede restaurar desde la papelera.</translation>
    </message>
    <message>
        <source>The paired live-photo video %1 will also be moved to the trash.</source>
        <translation>El vídeo de Live Photo emparejado %1 también se moverá a la papelera.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Eliminar</translation>
    </message>
    <message>
        <source>Could not move the file to the trash</source>
        <translation>No se pudo mover el archivo a la papelera</translation>
    </message>
    <message>
        <source>Rename file</source>
        <translation>Cambiar nombre del archivo</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Cambiar nombre</translation>
    </message>
    <message>
        <source>Change extension?</source>
        <translation>¿Cambiar la extensión?</translation>
    </message>
    <message>
        <source>Changing the file extension may make the file unusable. Continue?</source>
        <translation>Cambiar la extensión del archivo puede dejarlo inutilizable. ¿Continuar?</translation>
    </message>
    <message>
        <source>No file is open</source>
        <translation>No hay ningún archivo abierto</translation>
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
        <translation>No se puede guardar el vídeo; elija otra ruta</translation>
    </message>
    <message>
        <source>Image saved</source>
        <translation>Imagen guardada</translation>
    </message>
    <message>
        <source>Save original file as</source>
        <translation>Guardar archivo original como</translation>
    </message>
    <message>
        <source>Keep the original file extension</source>
        <translation>Mantenga la extensión original del archivo</translation>
    </message>
    <message>
        <source>Unable to open the containing folder</source>
        <translation>No se puede abrir la carpeta contenedora</translation>
    </message>
    <message>
        <source>Unable to open the image in Preview</source>
        <translation>No se puede abrir la imagen en Vista Previa</translation>
    </message>
    <message>
        <source>Image copied</source>
        <translation>Imagen copiada</translation>
    </message>
    <message>
        <source>Export current frame…</source>
        <translation>Exportar fotograma actual…</translation>
    </message>
    <message>
        <source>Export original video…</source>
        <translation>Exportar vídeo original…</translation>
    </message>
    <message>
        <source>Image information</source>
        <translation>Información de la imagen</translation>
    </message>
    <message>
        <source>Copy selection</source>
        <translation>Copiar selección</translation>
    </message>
    <message>
        <source>Copy value</source>
        <translation>Copiar valor</translation>
    </message>
    <message>
        <source>Welcome to Orvex</source>
        <translation>Bienvenido a Orvex</translation>
    </message>
    <message>
        <source>Orvex Settings</source>
        <translation>Ajustes de Orvex</translation>
    </message>
    <message>
        <source>General / AI</source>
        <translation>General / IA</translation>
    </message>
    <message>
        <source>File associations</source>
        <translation>Asociaciones de archivos</translation>
    </message>
    <message>
        <source>Set up later</source>
        <translation>Configurar más tarde</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Hecho</translation>
    </message>
    <message>
        <source> or </source>
        <translation> o </translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Oscuro</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Claro</translation>
    </message>
    <message>
        <source>Follow system</source>
        <translation>Seguir el sistema</translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation>Apariencia</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Acerca de</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Versión %1</translation>
    </message>
    <message>
        <source>An independent image and video viewer.
Made for everyday browsing.</source>
        <translation>Un visor de imágenes y vídeos independiente.
Hecho para la navegación diaria.</translation>
    </message>
    <message>
        <source>Image browsing · Video playback · Image editing · Text extraction
Local viewing and text extraction work offline.</source>
        <translation>Exploración de imágenes · Reproducción de vídeo · Edición de imágenes · Extracción de texto
La visualización local y la extracción de texto funcionan sin conexión.</translation>
    </message>
    <message>
        <source>Test failed: %1</source>
        <translation>Prueba fallida: %1</translation>
    </message>
    <message>
        <source>Viewer</source>
        <translation>Visor</translation>
    </message>
    <message>
        <source>Open files in new windows</source>
        <translation>Abrir archivos en ventanas nuevas</translation>
    </message>
    <message>
        <source>Keep existing viewers open when opening another file or folder.</source>
        <translation>Mantener abiertos los visores existentes al abrir otro archivo o carpeta.</translation>
    </message>
    <message>
        <source>Customize the accent for selected tools, thumbnails and primary buttons. Changes apply immediately.</source>
        <translation>Personaliza el color de acento de las herramientas seleccionadas, las miniaturas y los botones principales. Los cambios se aplican de inmediato.</translation>
    </message>
    <message>
        <source>Custom color…</source>
        <translation>Color personalizado…</translation>
    </message>
    <message>
        <source>Primary button preview</source>
        <translation>Vista previa del botón principal</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>Estadísticas</translation>
    </message>
    <message>
        <source>Send startup statistics (system and version)</source>
        <translation>Enviar estadísticas de inicio (sistema y versión)</translation>
    </message>
    <message>
        <source>Reports system version, architecture and app version once per launch. You can turn it off at any time.</source>
        <translation>Informa de la versión del sistema, la arquitectura y la versión de la app una vez por inicio. Puedes desactivarlo en cualquier momento.</translation>
    </message>
    <message>
        <source>No update notes yet.</source>
        <translation>Aún no hay notas de actualización.</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Actualizar</translation>
    </message>
    <message>
        <source>Updating…</source>
        <translation>Actualizando…</translation>
    </message>
    <message>
        <source>Verifying update…</source>
        <translation>Verificando la actualización…</translation>
    </message>
    <message>
        <source>Restart to update</source>
        <translation>Reiniciar para actualizar</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>Reiniciar</translation>
    </message>
    <message>
        <source>Preparing update…</source>
        <translation>Preparando la actualización…</translation>
    </message>
    <message>
        <source>Preparing…</source>
        <translation>Preparando…</translation>
    </message>
    <message>
        <source>Update failed</source>
        <translation>Error al actualizar</translation>
    </message>
    <message>
        <source>Hide update button</source>
        <translation>Ocultar el botón de actualización</translation>
    </message>
    <message>
        <source>Hide update button. Enable it again in Settings &gt; About.</source>
        <translation>Ocultar el botón de actualización. Vuelve a activarlo en Ajustes &gt; Acerca de.</translation>
    </message>
    <message>
        <source>Downloaded. Restart to update.</source>
        <translation>Descargada. Reinicia para actualizar.</translation>
    </message>
    <message>
        <source>Wait for active tasks to finish, then retry update.</source>
        <translation>Espera a que terminen las tareas en curso y vuelve a intentar la actualización.</translation>
    </message>
    <message>
        <source>Reopen file after update</source>
        <translation>Volver a abrir el archivo tras la actualización</translation>
    </message>
    <message>
        <source>AI reply refused: it names the same field twice in one JSON object.</source>
        <translation>Respuesta de IA rechazada: nombra el mismo campo dos veces en un objeto JSON.</translation>
    </message>
    <message>
        <source>[Shortened for display: the first %1 of %2 characters are shown. “Copy all” copies the whole text.]</source>
        <translation>[Acortado para mostrarlo: se muestran los primeros %1 de %2 caracteres. «Copiar todo» copia el texto completo.]</translation>
    </message>
    <message>
        <source>Unable to open the image in the default application</source>
        <translation>No se puede abrir la imagen en la aplicación predeterminada</translation>
    </message>
    <message>
        <source>This file is open, but you do not have permission to list its folder.</source>
        <translation>Este archivo está abierto, pero no tiene permiso para listar su carpeta.</translation>
    </message>
    <message>
        <source>This JPEG uses 12-bit precision, which is not supported.</source>
        <translation>Este JPEG usa una precisión de 12 bits, que no es compatible.</translation>
    </message>
    <message>
        <source>The image is still loading; nothing was copied</source>
        <translation>La imagen aún se está cargando; no se ha copiado nada</translation>
    </message>
    <message>
        <source>Translated images are saved as PNG: choose a name ending in .png</source>
        <translation>Las imágenes traducidas se guardan como PNG: elija un nombre que termine en .png</translation>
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
            <numerusform>Traduciendo %n región de texto…</numerusform>
            <numerusform>Traduciendo %n regiones de texto…</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Translating %n text regions…</source>
        <translation>
            <numerusform>Traduciendo %n región de texto…</numerusform>
            <numerusform>Traduciendo %n regiones de texto…</numerusform>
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
        <translation>Archivo original (%1)</translation>
    </message>
    <message>
        <source>Media (%1)</source>
        <translation>Multimedia (%1)</translation>
    </message>
    <message>
        <source>More actions</source>
        <translation>Más acciones</translation>
    </message>
    <message numerus="yes">
        <source>%n region kept unchanged: text layout or background repair unavailable.</source>
        <translation>
            <numerusform>%n región sin cambios: no se pudo maquetar el texto o reparar el fondo.</numerusform>
            <numerusform>%n regiones sin cambios: no se pudo maquetar el texto o reparar el fondo.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n regions kept unchanged: text layout or background repair unavailable.</source>
        <translation>
            <numerusform>%n región sin cambios: no se pudo maquetar el texto o reparar el fondo.</numerusform>
            <numerusform>%n regiones sin cambios: no se pudo maquetar el texto o reparar el fondo.</numerusform>
        </translation>
    </message>
    <message>
        <source>The paired live-photo video %1 will be renamed with it.</source>
        <translation>El vídeo de Live Photo emparejado %1 se renombrará con ella.</translation>
    </message>
    <message>
        <source>Save image as</source>
        <translation>Guardar imagen como</translation>
    </message>
    <message>
        <source>The original file was saved, without the rotation</source>
        <translation>Se guardó el archivo original, sin el giro</translation>
    </message>
    <message>
        <source>Save failed</source>
        <translation>No se pudo guardar</translation>
    </message>
    <message>
        <source>The full-size image could not be loaded; nothing was copied</source>
        <translation>No se pudo cargar la imagen a tamaño completo; no se copió nada</translation>
    </message>
    <message>
        <source>You do not have permission to list this folder.</source>
        <translation>No tiene permiso para listar esta carpeta.</translation>
    </message>
    <message>
        <source>Nothing was found at %1</source>
        <translation>No se encontró nada en %1</translation>
    </message>
    <message>
        <source>Could not move the file to the trash: %1</source>
        <translation>No se pudo mover el archivo a la papelera: %1</translation>
    </message>
    <message>
        <source>Nothing was moved to the trash: the paired live-photo video could not be moved (%1)</source>
        <translation>No se movió nada a la papelera: no se pudo mover el vídeo de Live Photo emparejado (%1)</translation>
    </message>
    <message>
        <source>The photo is in the trash, but its paired live-photo video stayed in the folder (%1)</source>
        <translation>La foto está en la papelera, pero su vídeo de Live Photo emparejado se quedó en la carpeta (%1)</translation>
    </message>
    <message>
        <source>The folder was moved or removed</source>
        <translation>La carpeta se ha movido o eliminado</translation>
    </message>
    <message>
        <source>bad request</source>
        <translation>solicitud no válida</translation>
    </message>
    <message>
        <source>not authorized</source>
        <translation>no autorizado</translation>
    </message>
    <message>
        <source>access denied</source>
        <translation>acceso denegado</translation>
    </message>
    <message>
        <source>not found</source>
        <translation>no encontrado</translation>
    </message>
    <message>
        <source>request timed out</source>
        <translation>tiempo de espera de la solicitud agotado</translation>
    </message>
    <message>
        <source>request too large</source>
        <translation>solicitud demasiado grande</translation>
    </message>
    <message>
        <source>too many requests</source>
        <translation>demasiadas solicitudes</translation>
    </message>
    <message>
        <source>internal server error</source>
        <translation>error interno del servidor</translation>
    </message>
    <message>
        <source>bad gateway</source>
        <translation>puerta de enlace incorrecta</translation>
    </message>
    <message>
        <source>service unavailable</source>
        <translation>servicio no disponible</translation>
    </message>
    <message>
        <source>gateway timed out</source>
        <translation>tiempo de espera de la puerta de enlace agotado</translation>
    </message>
    <message>
        <source>HTTP %1 (%2)</source>
        <comment>%1 is the status number, %2 its name</comment>
        <translation>HTTP %1 (%2)</translation>
    </message>
    <message>
        <source>Reading the system keyring…</source>
        <translation>Leyendo el llavero del sistema…</translation>
    </message>
    <message>
        <source>Installs when every Orvex window is closed</source>
        <translation>Se instala al cerrar todas las ventanas de Orvex</translation>
    </message>
</context>
<context>
    <name>MediaExportController</name>
    <message>
        <source>Export current frame</source>
        <translation>Exportar fotograma actual</translation>
    </message>
    <message>
        <source>Export original video</source>
        <translation>Exportar vídeo original</translation>
    </message>
    <message>
        <source>Keep the original video extension</source>
        <translation>Mantén la extensión original del vídeo</translation>
    </message>
    <message>
        <source>Exported: </source>
        <translation>Exportado: </translation>
    </message>
    <message>
        <source>Export failed: </source>
        <translation>Error al exportar: </translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exportar</translation>
    </message>
    <message>
        <source>Exporting…</source>
        <translation>Exportando…</translation>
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
        <translation>Aceptar</translation>
    </message>
</context>
<context>
    <name>MotionVideoExtraction</name>
    <message>
        <source>Live Photo pairing has changed</source>
        <translation>La vinculación de la Live Photo ha cambiado</translation>
    </message>
</context>
<context>
    <name>OcrCommandLine</name>
    <message>
        <source>PNG ancillary chunk runs past the end of the file</source>
        <translation>un bloque auxiliar PNG sobrepasa el final del archivo</translation>
    </message>
    <message>
        <source>PNG ancillary chunk is too large</source>
        <translation>un bloque auxiliar PNG es demasiado grande</translation>
    </message>
    <message>
        <source>PNG has too many chunks</source>
        <translation>el PNG tiene demasiados bloques</translation>
    </message>
    <message>
        <source>image not found: %1</source>
        <translation>no se encontró la imagen: %1</translation>
    </message>
    <message>
        <source>failed to load image: %1 (%2)</source>
        <translation>no se pudo cargar la imagen: %1 (%2)</translation>
    </message>
    <message>
        <source>failed to load image: %1</source>
        <translation>no se pudo cargar la imagen: %1</translation>
    </message>
    <message>
        <source>unknown engine: %1</source>
        <translation>motor desconocido: %1</translation>
    </message>
    <message>
        <source>failed to write output: %1 (it is the input image)</source>
        <translation>no se pudo escribir la salida: %1 (es la imagen de entrada)</translation>
    </message>
    <message>
        <source>failed to write output: %1</source>
        <translation>no se pudo escribir la salida: %1</translation>
    </message>
</context>
<context>
    <name>OcrErrorText</name>
    <message>
        <source>Could not load ONNX Runtime: %1</source>
        <translation>No se pudo cargar ONNX Runtime: %1</translation>
    </message>
    <message>
        <source>the library file was not found</source>
        <translation>no se encontró el archivo de la biblioteca</translation>
    </message>
    <message>
        <source>%1 does not provide the required API version %2</source>
        <translation>%1 no proporciona la versión de API necesaria %2</translation>
    </message>
    <message>
        <source>Could not start ONNX Runtime: %1</source>
        <translation>No se pudo iniciar ONNX Runtime: %1</translation>
    </message>
    <message>
        <source>Text recognition failed: %1</source>
        <translation>Error en el reconocimiento de texto: %1</translation>
    </message>
    <message>
        <source>Character list not found: %1</source>
        <translation>No se encontró la lista de caracteres: %1</translation>
    </message>
    <message>
        <source>The character list charset.txt is empty</source>
        <translation>La lista de caracteres charset.txt está vacía</translation>
    </message>
    <message>
        <source>Recognition model not found: %1</source>
        <translation>No se encontró el modelo de reconocimiento: %1</translation>
    </message>
    <message>
        <source>The recognition model has no input or output</source>
        <translation>El modelo de reconocimiento no tiene entrada o salida</translation>
    </message>
    <message>
        <source>There is no image to recognise</source>
        <translation>No hay ninguna imagen que reconocer</translation>
    </message>
    <message>
        <source>The recognition model is not loaded</source>
        <translation>El modelo de reconocimiento no está cargado</translation>
    </message>
    <message>
        <source>The recognition model&apos;s input shape is not supported</source>
        <translation>La forma de entrada del modelo de reconocimiento no es compatible</translation>
    </message>
    <message>
        <source>The recognition model returned no result</source>
        <translation>El modelo de reconocimiento no devolvió ningún resultado</translation>
    </message>
    <message>
        <source>The recognition model&apos;s output shape is not supported</source>
        <translation>La forma de salida del modelo de reconocimiento no es compatible</translation>
    </message>
    <message>
        <source>The recognition model returned an empty result</source>
        <translation>El modelo de reconocimiento devolvió un resultado vacío</translation>
    </message>
    <message>
        <source>The recognition model does not match its character list</source>
        <translation>El modelo de reconocimiento no coincide con su lista de caracteres</translation>
    </message>
    <message>
        <source>The character list does not match the recognition model: %1 / %2</source>
        <translation>La lista de caracteres no coincide con el modelo de reconocimiento: %1 / %2</translation>
    </message>
    <message>
        <source>The recognition model file is damaged: %1</source>
        <translation>El archivo del modelo de reconocimiento está dañado: %1</translation>
    </message>
</context>
<context>
    <name>OverwriteReason</name>
    <message>
        <source>This file is no longer there.</source>
        <translation>Este archivo ya no existe.</translation>
    </message>
    <message numerus="yes">
        <source>This file holds %n pages; the edited picture keeps only the first.</source>
        <translation>
            <numerusform>Este archivo contiene %n página; la imagen editada conserva solo la primera.</numerusform>
            <numerusform>Este archivo contiene %n páginas; la imagen editada conserva solo la primera.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>This file holds an animation of %n frame; the edited picture is a still picture.</source>
        <translation>
            <numerusform>Este archivo contiene una animación de %n fotograma; la imagen editada es una imagen fija.</numerusform>
            <numerusform>Este archivo contiene una animación de %n fotogramas; la imagen editada es una imagen fija.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>This file holds an animation of %n frames; the edited picture is a still picture.</source>
        <translation>
            <numerusform>Este archivo contiene una animación de %n fotograma; la imagen editada es una imagen fija.</numerusform>
            <numerusform>Este archivo contiene una animación de %n fotogramas; la imagen editada es una imagen fija.</numerusform>
        </translation>
    </message>
    <message>
        <source>This file stores CMYK ink values; the edited picture stores its colours as RGB.</source>
        <translation>Este archivo guarda valores de tinta CMYK; la imagen editada guarda sus colores en RGB.</translation>
    </message>
    <message>
        <source>This file&apos;s picture data is damaged: part of it could not be read and shows grey, and a save over it would lose it.</source>
        <translation>Los datos de imagen de este archivo están dañados: una parte no se pudo leer y se muestra en gris, y sobrescribirlo la perdería.</translation>
    </message>
    <message>
        <source>This file&apos;s format can be read but not written.</source>
        <translation>El formato de este archivo se puede leer, pero no escribir.</translation>
    </message>
    <message>
        <source>This file is read-only.</source>
        <translation>Este archivo es de solo lectura.</translation>
    </message>
    <message>
        <source>The folder holding this file is read-only.</source>
        <translation>La carpeta que contiene este archivo es de solo lectura.</translation>
    </message>
</context>
<context>
    <name>QFileDialog</name>
    <message>
        <source>Files of type:</source>
        <translation>Ficheros de tipo:</translation>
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
        <translation>Archivo %1</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Todos los archivos (*)</translation>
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
        <translation>No se ha podido guardar la clave en el llavero del sistema. Solo se conservará hasta que se cierre Orvex.</translation>
    </message>
    <message>
        <source>The key could not be read: the system keyring cannot be reached.</source>
        <translation>No se ha podido leer la clave: no se puede acceder al llavero del sistema.</translation>
    </message>
    <message>
        <source>The key could not be read: the system keyring stayed locked.</source>
        <translation>No se ha podido leer la clave: el llavero del sistema sigue bloqueado.</translation>
    </message>
    <message>
        <source>The key could not be read: the system keyring refused access.</source>
        <translation>No se ha podido leer la clave: el llavero del sistema ha denegado el acceso.</translation>
    </message>
    <message>
        <source>The key could not be read from the system keyring.</source>
        <translation>No se ha podido leer la clave del llavero del sistema.</translation>
    </message>
    <message>
        <source>The key could not be saved: the system keyring cannot be reached. It is kept only until Orvex quits.</source>
        <translation>No se ha podido guardar la clave: no se puede acceder al llavero del sistema. Solo se conservará hasta que se cierre Orvex.</translation>
    </message>
    <message>
        <source>The key could not be saved: the system keyring stayed locked. It is kept only until Orvex quits.</source>
        <translation>No se ha podido guardar la clave: el llavero del sistema sigue bloqueado. Solo se conservará hasta que se cierre Orvex.</translation>
    </message>
    <message>
        <source>The key could not be saved: the system keyring refused access. It is kept only until Orvex quits.</source>
        <translation>No se ha podido guardar la clave: el llavero del sistema ha denegado el acceso. Solo se conservará hasta que se cierre Orvex.</translation>
    </message>
</context>
<context>
    <name>SettingsStore</name>
    <message>
        <source>its disk is read-only</source>
        <translation>su disco es de solo lectura</translation>
    </message>
    <message>
        <source>its disk is full</source>
        <translation>su disco está lleno</translation>
    </message>
    <message>
        <source>Settings cannot be saved</source>
        <translation>No se pueden guardar los ajustes</translation>
    </message>
    <message>
        <source>a folder is in its place</source>
        <translation>hay una carpeta en su lugar</translation>
    </message>
    <message>
        <source>%1 is not a folder</source>
        <translation>%1 no es una carpeta</translation>
    </message>
    <message>
        <source>the file could not be written</source>
        <translation>no se pudo escribir el archivo</translation>
    </message>
    <message>
        <source>Orvex cannot save its settings in %1: %2. Changes made now are lost when Orvex quits.</source>
        <translation>Orvex no puede guardar sus ajustes en %1: %2. Los cambios hechos ahora se perderán al salir de Orvex.</translation>
    </message>
    <message>
        <source>it or its folder is locked against changes</source>
        <translation>el archivo o su carpeta están bloqueados contra cambios</translation>
    </message>
    <message>
        <source>there is no permission to change it or its folder</source>
        <translation>falta permiso para cambiar el archivo o su carpeta</translation>
    </message>
</context>
<context>
    <name>UpdateNotesDialog</name>
    <message>
        <source>Update history</source>
        <translation>Historial de actualizaciones</translation>
    </message>
    <message>
        <source>No update notes yet.</source>
        <translation>Todavía no hay notas de actualización.</translation>
    </message>
    <message>
        <source>Open release page</source>
        <translation>Abrir la página de la versión</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
</context>
<context>
    <name>UpdatePanel</name>
    <message>
        <source>Download manually</source>
        <translation>Descargar manualmente</translation>
    </message>
    <message>
        <source>Direct</source>
        <translation>Directa</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>Alternativa</translation>
    </message>
    <message>
        <source>Connection interrupted. Retry to resume the download.</source>
        <translation>Conexión interrumpida. Vuelve a intentarlo para reanudar la descarga.</translation>
    </message>
    <message>
        <source>Not enough disk space. Free some space and retry.</source>
        <translation>No hay suficiente espacio en disco. Libera espacio y vuelve a intentarlo.</translation>
    </message>
    <message>
        <source>Update verification failed. Retry or download a fresh installer.</source>
        <translation>La verificación de la actualización ha fallado. Vuelve a intentarlo o descarga un instalador nuevo.</translation>
    </message>
    <message>
        <source>Preparing the installer timed out. Your current version is unchanged. Please retry.</source>
        <translation>Se agotó el tiempo al preparar el instalador. Tu versión actual no ha cambiado. Vuelve a intentarlo.</translation>
    </message>
    <message>
        <source>The update was rolled back. Your previous version is safe. You can retry or download manually.</source>
        <translation>La actualización se ha revertido. Tu versión anterior está a salvo. Puedes volver a intentarlo o descargarla manualmente.</translation>
    </message>
    <message>
        <source>Could not write the update. Check disk space and application folder permissions, or download manually.</source>
        <translation>No se pudo escribir la actualización. Comprueba el espacio en disco y los permisos de la carpeta de aplicaciones, o descárgala manualmente.</translation>
    </message>
    <message>
        <source>Could not update Orvex. Please try again or download it manually.</source>
        <translation>No se pudo actualizar Orvex. Vuelve a intentarlo o descárgalo manualmente.</translation>
    </message>
    <message>
        <source>The update could not finish. Your previous version backup is retained. Download the latest installer to repair the application.</source>
        <translation>La actualización no pudo terminar. Se conserva la copia de tu versión anterior. Descarga el instalador más reciente para reparar la aplicación.</translation>
    </message>
    <message>
        <source>This update requires a newer system version.</source>
        <translation>Esta actualización requiere una versión más reciente del sistema.</translation>
    </message>
    <message>
        <source>Automatic updates are unavailable in this build.</source>
        <translation>Las actualizaciones automáticas no están disponibles en esta compilación.</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>Buscar actualizaciones</translation>
    </message>
    <message>
        <source>This copy was not installed by the Orvex installer, so it can only be updated manually.</source>
        <translation>Esta copia no se instaló con el instalador de Orvex, así que solo puede actualizarse manualmente.</translation>
    </message>
    <message>
        <source>Checking for updates…</source>
        <translation>Buscando actualizaciones…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Orvex %1 is up to date.</source>
        <translation>Orvex %1 está actualizado.</translation>
    </message>
    <message>
        <source>%1 available  ·  current %2</source>
        <translation>%1 disponible  ·  actual %2</translation>
    </message>
    <message>
        <source>Download update</source>
        <translation>Descargar</translation>
    </message>
    <message>
        <source>Open download page</source>
        <translation>Página de descarga</translation>
    </message>
    <message>
        <source>Verifying update…</source>
        <translation>Verificando la actualización…</translation>
    </message>
    <message>
        <source>%1 downloaded. Quit to install without reopening, or restart to update now.</source>
        <translation>%1 descargada. Sal para instalarla sin volver a abrir, o reinicia para actualizar ahora.</translation>
    </message>
    <message>
        <source>Restart to update</source>
        <translation>Reiniciar para actualizar</translation>
    </message>
    <message>
        <source>Preparing update. You can continue using this window…</source>
        <translation>Preparando la actualización. Puedes seguir usando esta ventana…</translation>
    </message>
    <message>
        <source>Installing update…</source>
        <translation>Instalando la actualización…</translation>
    </message>
    <message>
        <source>Updated to Orvex %1.</source>
        <translation>Actualizado a Orvex %1.</translation>
    </message>
    <message>
        <source>Update cancelled. The downloaded portion is kept for your next attempt.</source>
        <translation>Actualización cancelada. La parte descargada se conserva para el próximo intento.</translation>
    </message>
    <message>
        <source>Resume update</source>
        <translation>Reanudar</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Reintentar</translation>
    </message>
    <message>
        <source>Update history</source>
        <translation>Historial</translation>
    </message>
    <message>
        <source>Download source</source>
        <translation>Origen</translation>
    </message>
    <message>
        <source>Applies to the next check or download. Downloaded packages are reused.</source>
        <translation>Se aplica a la próxima comprobación o descarga. Los paquetes descargados se reutilizan.</translation>
    </message>
    <message>
        <source>Automatically check for and download updates</source>
        <translation>Buscar y descargar actualizaciones automáticamente</translation>
    </message>
    <message>
        <source>Show Update in the title bar when a new version is available</source>
        <translation>Mostrar «Actualizar» en la barra de título cuando haya una versión nueva</translation>
    </message>
    <message>
        <source>Downloading update… %1</source>
        <translation>Descargando la actualización… %1</translation>
    </message>
    <message>
        <source>Another open copy of Orvex is already working on this update. Install it from there, or quit that copy and retry here.</source>
        <translation>Otra copia abierta de Orvex ya está procesando esta actualización. Instálala desde allí, o cierra esa copia y vuelve a intentarlo aquí.</translation>
    </message>
    <message>
        <source>Another copy of Orvex is still open. Quit it, then choose Retry to install the update.</source>
        <translation>Otra copia de Orvex sigue abierta. Ciérrala y elige Reintentar para instalar la actualización.</translation>
    </message>
    <message>
        <source>The download server sent the update in a form that cannot be checked. Retry later or download it manually.</source>
        <translation>El servidor de descarga envió la actualización en un formato que no se puede verificar. Vuelve a intentarlo más tarde o descárgala manualmente.</translation>
    </message>
    <message>
        <source>This update cannot be installed: its build number is not higher than that of the installed copy. Wait for a corrected release or download it manually.</source>
        <translation>Esta actualización no se puede instalar: su número de compilación no es mayor que el de la copia instalada. Espere una versión corregida o descárguela manualmente.</translation>
    </message>
    <message>
        <source>This copy cannot update itself: its application folder can be written by other users. Remove their write access to that folder, or update Orvex manually.</source>
        <translation>Esta copia no puede actualizarse sola: otros usuarios pueden escribir en su carpeta de aplicaciones. Retíreles el permiso de escritura en esa carpeta o actualice Orvex manualmente.</translation>
    </message>
    <message>
        <source>The update server redirected to an insecure (http) address, so nothing was downloaded. Try again later or download the update manually.</source>
        <translation>El servidor de actualizaciones redirigió a una dirección no segura (http), así que no se descargó nada. Vuelva a intentarlo más tarde o descargue la actualización manualmente.</translation>
    </message>
    <message>
        <source>The server answered with error %1. Retry later or download the update manually.</source>
        <translation>El servidor respondió con el error %1. Vuelve a intentarlo más tarde o descarga la actualización manualmente.</translation>
    </message>
    <message>
        <source>The server cannot be reached. Check the internet connection, then retry.</source>
        <translation>No se puede acceder al servidor. Comprueba la conexión a Internet y vuelve a intentarlo.</translation>
    </message>
    <message>
        <source>The release information from the update server is unreadable. Retry later or download the update manually.</source>
        <translation>La información de la versión del servidor de actualizaciones no se puede leer. Vuelve a intentarlo más tarde o descarga la actualización manualmente.</translation>
    </message>
    <message>
        <source>Orvex %1 is held back because its install was rolled back. Choose Check for updates to install it anyway.</source>
        <translation>Orvex %1 se ha retenido porque su instalación se revirtió. Elige «Buscar actualizaciones» para instalarlo de todos modos.</translation>
    </message>
    <message>
        <source>The update server did not answer in time. Retry later or download the update manually.</source>
        <translation>El servidor de actualizaciones no respondió a tiempo. Vuelve a intentarlo más tarde o descarga la actualización manualmente.</translation>
    </message>
    <message>
        <source>The update server&apos;s certificate is not trusted by this system, so nothing was downloaded. Retry later or download the update manually.</source>
        <translation>Este sistema no confía en el certificado del servidor de actualizaciones, así que no se descargó nada. Vuelve a intentarlo más tarde o descarga la actualización manualmente.</translation>
    </message>
    <message>
        <source>The update server&apos;s answer is not release information (a network sign-in page, perhaps). Sign in to the network if needed, then retry.</source>
        <translation>La respuesta del servidor de actualizaciones no es información de versión (quizá una página de inicio de sesión de la red). Inicia sesión en la red si hace falta y vuelve a intentarlo.</translation>
    </message>
    <message>
        <source>Another Orvex window is already installing %1. It installs when every Orvex window is closed.</source>
        <translation>Otra ventana de Orvex ya está instalando %1. Se instalará cuando cierres todas las ventanas de Orvex.</translation>
    </message>
</context>
<context>
    <name>VideoPlayerWidget</name>
    <message>
        <source>Playback speed</source>
        <translation>Velocidad de reproducción</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Volumen</translation>
    </message>
    <message>
        <source>Previous · Left</source>
        <translation>Anterior · Flecha izquierda</translation>
    </message>
    <message>
        <source>Next · Right</source>
        <translation>Siguiente · Flecha derecha</translation>
    </message>
    <message>
        <source>Seek · Shift + Left / Right: 5 seconds</source>
        <translation>Buscar · Mayús + Flecha izquierda / derecha: 5 segundos</translation>
    </message>
    <message>
        <source>Cannot play this video. The file may be damaged or its codec is unsupported.</source>
        <translation>No se puede reproducir este vídeo. Es posible que el archivo esté dañado o que su códec no sea compatible.</translation>
    </message>
    <message>
        <source>Pause · Space</source>
        <translation>Pausa · Espacio</translation>
    </message>
    <message>
        <source>Play / replay · Space</source>
        <translation>Reproducir / repetir · Espacio</translation>
    </message>
    <message>
        <source>Mute / unmute · M</source>
        <translation>Silenciar / activar sonido · M</translation>
    </message>
    <message>
        <source>Exit fullscreen · Esc</source>
        <translation>Salir de pantalla completa · Esc</translation>
    </message>
    <message>
        <source>Fullscreen · F11 / double-click</source>
        <translation>Pantalla completa · F11 / doble clic</translation>
    </message>
    <message>
        <source>The file is empty</source>
        <translation>El archivo está vacío</translation>
    </message>
    <message>
        <source>This file has no picture (audio only)</source>
        <translation>Este archivo no tiene imagen (solo audio)</translation>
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
