<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>AssociationActions</name>
    <message>
        <source>PNG image</source>
        <translation>Image PNG</translation>
    </message>
    <message>
        <source>JPEG image</source>
        <translation>Image JPEG</translation>
    </message>
    <message>
        <source>Bitmap image</source>
        <translation>Image bitmap</translation>
    </message>
    <message>
        <source>GIF image</source>
        <translation>Image GIF</translation>
    </message>
    <message>
        <source>WebP image</source>
        <translation>Image WebP</translation>
    </message>
    <message>
        <source>TIFF image</source>
        <translation>Image TIFF</translation>
    </message>
    <message>
        <source>SVG vector image</source>
        <translation>Image vectorielle SVG</translation>
    </message>
    <message>
        <source>iPhone Live Photo</source>
        <translation>Live Photo d’iPhone</translation>
    </message>
    <message>
        <source>HEIC photo</source>
        <translation>Photo HEIC</translation>
    </message>
    <message>
        <source>HEIF photo</source>
        <translation>Photo HEIF</translation>
    </message>
    <message>
        <source>HIF photo</source>
        <translation>Photo HIF</translation>
    </message>
    <message>
        <source>AVIF image</source>
        <translation>Image AVIF</translation>
    </message>
    <message>
        <source>MP4 video</source>
        <translation>Vidéo MP4</translation>
    </message>
    <message>
        <source>M4V video</source>
        <translation>Vidéo M4V</translation>
    </message>
    <message>
        <source>MOV video</source>
        <translation>Vidéo MOV</translation>
    </message>
    <message>
        <source>MKV video</source>
        <translation>Vidéo MKV</translation>
    </message>
    <message>
        <source>WebM video</source>
        <translation>Vidéo WebM</translation>
    </message>
    <message>
        <source>AVI video</source>
        <translation>Vidéo AVI</translation>
    </message>
    <message>
        <source>WMV video</source>
        <translation>Vidéo WMV</translation>
    </message>
    <message>
        <source>Not applied</source>
        <translation>Non appliqué</translation>
    </message>
    <message>
        <source>Use system settings</source>
        <translation>Utilisez les réglages du système</translation>
    </message>
    <message>
        <source>Setting failed</source>
        <translation>Échec du réglage</translation>
    </message>
    <message>
        <source>Run the packaged Orvex.app from Applications to configure file associations.</source>
        <translation>Lancez l’application Orvex.app empaquetée depuis Applications pour configurer les associations de fichiers.</translation>
    </message>
    <message>
        <source>macOS did not apply the change; this format is still opened by %1. You can change it in Finder → Get Info → Open with → Change All.</source>
        <translation>macOS n’a pas appliqué la modification ; ce format s’ouvre toujours avec %1. Vous pouvez le changer dans le Finder → Lire les informations → Ouvrir avec → Tout modifier.</translation>
    </message>
    <message>
        <source>macOS did not apply the change. You can change it in Finder → Get Info → Open with → Change All.</source>
        <translation>macOS n’a pas appliqué la modification. Vous pouvez le changer dans le Finder → Lire les informations → Ouvrir avec → Tout modifier.</translation>
    </message>
    <message>
        <source>Start Orvex from its program folder (Orvex.app) to configure file associations.</source>
        <translation>Lancez Orvex depuis son dossier de programme (Orvex.app) pour configurer les associations de fichiers.</translation>
    </message>
    <message>
        <source>The desktop did not apply the change; this format is still opened by %1. You can change it in your desktop&apos;s default applications settings or in the file manager&apos;s “Open With” dialog.</source>
        <translation>Le bureau n’a pas appliqué la modification ; ce format est toujours ouvert par %1. Vous pouvez le changer dans les applications par défaut de votre bureau ou dans la boîte «&#xa0;Ouvrir avec&#xa0;» du gestionnaire de fichiers.</translation>
    </message>
    <message>
        <source>The desktop did not apply the change. You can change it in your desktop&apos;s default applications settings or in the file manager&apos;s “Open With” dialog.</source>
        <translation>Le bureau n’a pas appliqué la modification. Vous pouvez le changer dans les applications par défaut de votre bureau ou dans la boîte «&#xa0;Ouvrir avec&#xa0;» du gestionnaire de fichiers.</translation>
    </message>
    <message>
        <source>it is not a regular file but a named pipe, a socket or a device</source>
        <translation>ce n’est pas un fichier ordinaire mais un tube nommé, un socket ou un périphérique</translation>
    </message>
    <message>
        <source>it is too large to be a settings file</source>
        <translation>il est trop volumineux pour un fichier de réglages</translation>
    </message>
    <message>
        <source>another program keeps it locked</source>
        <translation>un autre programme le garde verrouillé</translation>
    </message>
    <message>
        <source>another program kept changing it</source>
        <translation>un autre programme n’a cessé de le modifier</translation>
    </message>
    <message>
        <source>it is a folder, not a file</source>
        <translation>c’est un dossier, pas un fichier</translation>
    </message>
    <message>
        <source>a file stands where its folder belongs</source>
        <translation>un fichier se trouve à la place de son dossier</translation>
    </message>
    <message>
        <source>it or its folder is locked against changes (immutable)</source>
        <translation>le fichier ou son dossier est protégé contre les modifications (immutable)</translation>
    </message>
    <message>
        <source>you have no permission to change it or its folder</source>
        <translation>vous n’avez pas l’autorisation de modifier le fichier ou son dossier</translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation>le disque est plein</translation>
    </message>
    <message>
        <source>the disk is mounted read-only</source>
        <translation>le disque est monté en lecture seule</translation>
    </message>
    <message>
        <source>The default applications could not be saved to %1: %2.</source>
        <translation>Les applications par défaut n’ont pas pu être enregistrées dans %1 : %2.</translation>
    </message>
</context>
<context>
    <name>ColorPickerDialog</name>
    <message>
        <source>Accent color</source>
        <translation>Couleur d’accentuation</translation>
    </message>
    <message>
        <source>Quick colors</source>
        <translation>Couleurs rapides</translation>
    </message>
    <message>
        <source>Changes apply immediately</source>
        <translation>Les modifications s’appliquent immédiatement</translation>
    </message>
    <message>
        <source>Original</source>
        <translation>Originale</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Terminé</translation>
    </message>
</context>
<context>
    <name>DesktopFiles</name>
    <message>
        <source>the file is no longer there</source>
        <translation>le fichier n’existe plus</translation>
    </message>
    <message>
        <source>the trash folder cannot be written</source>
        <translation>impossible d’écrire dans le dossier de la corbeille</translation>
    </message>
    <message>
        <source>this drive has no trash folder that can be used</source>
        <translation>ce disque n’a pas de dossier de corbeille utilisable</translation>
    </message>
    <message>
        <source>the file cannot be taken out of its folder; check the folder&apos;s permissions</source>
        <translation>le fichier ne peut pas être retiré de son dossier ; vérifiez les autorisations du dossier</translation>
    </message>
    <message>
        <source>the name is too long</source>
        <translation>le nom est trop long</translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation>le disque est plein</translation>
    </message>
    <message>
        <source>the trash already holds too many files with this name</source>
        <translation>la corbeille contient déjà trop de fichiers portant ce nom</translation>
    </message>
    <message>
        <source>the drive is read-only</source>
        <translation>le disque est en lecture seule</translation>
    </message>
</context>
<context>
    <name>EditSaveDialog</name>
    <message>
        <source>Save your edits?</source>
        <translation>Enregistrer vos modifications ?</translation>
    </message>
    <message>
        <source>Overwrite the original image or save a separate copy.</source>
        <translation>Remplacer l’image d’origine ou enregistrer une copie distincte.</translation>
    </message>
    <message>
        <source>Discard changes</source>
        <translation>Ignorer les modifications</translation>
    </message>
    <message>
        <source>Keep editing</source>
        <translation>Continuer la modification</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>Remplacer</translation>
    </message>
    <message>
        <source>This file was changed by another program since you began editing. Overwrite replaces that newer version.</source>
        <translation>Un autre programme a modifié ce fichier depuis que vous avez commencé vos retouches. Remplacer écrase cette version plus récente.</translation>
    </message>
    <message>
        <source>Overwrite newer file</source>
        <translation>Remplacer la version récente</translation>
    </message>
    <message>
        <source>Save as</source>
        <translation>Enregistrer sous</translation>
    </message>
    <message>
        <source>%1 It cannot be overwritten: save a separate copy.</source>
        <extracomment>%1 is one sentence saying why the file cannot be overwritten.</extracomment>
        <translation>%1 Il ne peut pas être remplacé : enregistrez une copie distincte.</translation>
    </message>
    <message>
        <source>Overwrite leaves out: %1.</source>
        <extracomment>%1 lists what the saved file would not hold, as the message after a save names it.</extracomment>
        <translation>En écrasant, ne sera pas conservé&#xa0;: %1.</translation>
    </message>
    <message>
        <source>%1 Use Save as.</source>
        <extracomment>%1 is one sentence saying why the file cannot be overwritten.</extracomment>
        <translation>%1 Utilisez Enregistrer sous.</translation>
    </message>
</context>
<context>
    <name>FeedbackDialog</name>
    <message>
        <source>Problem report</source>
        <translation>Signaler un problème</translation>
    </message>
    <message>
        <source>Feature suggestion</source>
        <translation>Suggestion de fonctionnalité</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Autre</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>Commentaires</translation>
    </message>
    <message>
        <source>Tell us what could be better. Your feedback goes straight to the developer.</source>
        <translation>Dites-nous ce qui pourrait être amélioré. Vos commentaires parviennent directement au développeur.</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Describe the problem or your suggestion...</source>
        <translation>Décrivez le problème ou votre suggestion...</translation>
    </message>
    <message>
        <source>Contact (optional) - so we can reply to you</source>
        <translation>Contact (facultatif) - pour que nous puissions vous répondre</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Send feedback</source>
        <translation>Envoyer</translation>
    </message>
    <message>
        <source>%1 / %2</source>
        <translation>%1 / %2</translation>
    </message>
    <message>
        <source>Sending...</source>
        <translation>Envoi...</translation>
    </message>
    <message>
        <source>Please write a few words first.</source>
        <translation>Veuillez d’abord écrire quelques mots.</translation>
    </message>
    <message>
        <source>Please keep it within %1 characters.</source>
        <translation>Veuillez ne pas dépasser %1 caractères.</translation>
    </message>
    <message>
        <source>Sending failed. Your text is kept as a draft on this device - please try again later.</source>
        <translation>Échec de l’envoi. Votre texte est conservé comme brouillon sur cet appareil - veuillez réessayer plus tard.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Thank you - your feedback has been sent.</source>
        <translation>Merci - vos commentaires ont été envoyés.</translation>
    </message>
    <message>
        <source>This copy of Orvex has no feedback service configured, so feedback cannot be sent from it.</source>
        <translation>Cette copie d’Orvex n’a aucun service de retours configuré : aucun retour ne peut être envoyé depuis celle-ci.</translation>
    </message>
    <message>
        <source>A contact can be at most %1 characters long; anything longer is cut off.</source>
        <translation>Un contact peut compter au plus %1 caractères ; la suite est coupée.</translation>
    </message>
</context>
<context>
    <name>FileAssociationSettings</name>
    <message>
        <source>System managed</source>
        <translation>Géré par le système</translation>
    </message>
    <message>
        <source>The system always keeps one default app for each format, so a whole section cannot be cleared. Use a row&apos;s “Change” to switch a format to another app.</source>
        <translation>Le système conserve toujours une application par défaut pour chaque format ; une section entière ne peut donc pas être vidée. Utilisez «&#xa0;Modifier&#xa0;» sur une ligne pour passer un format à une autre application.</translation>
    </message>
    <message>
        <source>Setting…</source>
        <translation>Configuration…</translation>
    </message>
    <message>
        <source>Updating default applications…</source>
        <translation>Mise à jour des applications par défaut…</translation>
    </message>
    <message>
        <source>Could not update default applications.</source>
        <translation>Impossible de mettre à jour les applications par défaut.</translation>
    </message>
    <message>
        <source>The list has been refreshed after the “Open with” choice for %1.</source>
        <translation>La liste a été actualisée après le choix «&#xa0;Ouvrir avec&#xa0;» pour %1.</translation>
    </message>
    <message>
        <source>No change was made for %1.</source>
        <translation>Aucune modification pour %1.</translation>
    </message>
    <message>
        <source>To change the app for %1, select a file in Finder → Get Info → Open with → Change All.</source>
        <translation>Pour changer l’app de %1, sélectionnez un fichier dans le Finder → Lire les informations → Ouvrir avec → Tout modifier.</translation>
    </message>
    <message>
        <source>The desktop did not accept the change. To change the app for %1, use your desktop&apos;s default applications settings or the file manager&apos;s “Open With” dialog.</source>
        <translation>Le bureau n’a pas accepté la modification. Pour changer l’application de %1, utilisez les applications par défaut de votre bureau ou la boîte «&#xa0;Ouvrir avec&#xa0;» du gestionnaire de fichiers.</translation>
    </message>
    <message>
        <source>Cannot reveal the application.</source>
        <translation>Impossible d’afficher l’application.</translation>
    </message>
    <message>
        <source>Change default app</source>
        <translation>Changer l’app par défaut</translation>
    </message>
    <message>
        <source>The system always keeps one default app for each format, so a default cannot be set to “none”. To change the app for %1, select a file in Finder → Get Info → Open with → Change All.</source>
        <translation>Le système conserve toujours une app par défaut pour chaque format ; elle ne peut donc pas être réglée sur «&#xa0;aucune&#xa0;». Pour changer l’app de %1, sélectionnez un fichier dans le Finder → Lire les informations → Ouvrir avec → Tout modifier.</translation>
    </message>
    <message>
        <source>The system always keeps one default app for each format, so a default cannot be set to “none”. To change the app for %1, choose another one with “Open picker”, or use your desktop&apos;s default applications settings.</source>
        <translation>Le système conserve toujours une application par défaut pour chaque format ; elle ne peut donc pas être réglée sur «&#xa0;aucune&#xa0;». Pour changer l’application de %1, choisissez-en une autre avec «&#xa0;Ouvrir le sélecteur&#xa0;» ou utilisez les applications par défaut de votre bureau.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Open picker</source>
        <translation>Ouvrir le sélecteur</translation>
    </message>
    <message>
        <source>Choose the default application to open %1 files:</source>
        <translation>Choisissez l’application par défaut pour ouvrir les fichiers %1 :</translation>
    </message>
    <message>
        <source>Choose other app…</source>
        <translation>Choisir une autre app…</translation>
    </message>
    <message>
        <source>Set as default app</source>
        <translation>Définir comme app par défaut</translation>
    </message>
    <message>
        <source>Choose Application</source>
        <translation>Choisir une application</translation>
    </message>
    <message>
        <source>Current default</source>
        <translation>Actuelle par défaut</translation>
    </message>
    <message>
        <source>File associations</source>
        <translation>Associations de fichiers</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Default application</source>
        <translation>Application par défaut</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>Action</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Actualiser</translation>
    </message>
    <message>
        <source>Image formats (%1)</source>
        <translation>Formats d’image (%1)</translation>
    </message>
    <message>
        <source>Video formats (%1)</source>
        <translation>Formats vidéo (%1)</translation>
    </message>
    <message>
        <source>A tick means Orvex is the current default for that format. Tick to set it right away. You can also select a file in Finder → Get Info → Open with → Change All. Only formats listed below are registered; video codecs depend on the system.</source>
        <translation>Une coche indique qu’Orvex est l’app par défaut actuelle pour ce format. Cochez pour la définir aussitôt. Vous pouvez aussi sélectionner un fichier dans le Finder → Lire les informations → Ouvrir avec → Tout modifier. Seuls les formats ci-dessous sont enregistrés ; les codecs vidéo dépendent du système.</translation>
    </message>
    <message>
        <source>Show application in Finder</source>
        <translation>Afficher l’application dans le Finder</translation>
    </message>
    <message>
        <source>Run the packaged .app to configure associations. Install it in Applications first.</source>
        <translation>Lancez l’app empaquetée pour configurer les associations. Installez-la d’abord dans Applications.</translation>
    </message>
    <message>
        <source>A tick means Orvex is the current default for that format. Tick to set it right away. You can also choose the default in your desktop&apos;s default applications settings or in the file manager&apos;s “Open With” dialog. Only formats listed below are registered; video codecs depend on the system.</source>
        <translation>Une coche indique qu’Orvex est l’application par défaut actuelle pour ce format. Cochez pour la définir aussitôt. Vous pouvez aussi choisir l’application par défaut dans les réglages de votre bureau ou dans la boîte «&#xa0;Ouvrir avec&#xa0;» du gestionnaire de fichiers. Seuls les formats ci-dessous sont enregistrés ; les codecs vidéo dépendent du système.</translation>
    </message>
    <message>
        <source>Show application in file manager</source>
        <translation>Afficher l’application dans le gestionnaire de fichiers</translation>
    </message>
    <message>
        <source>Start Orvex from its program folder (Orvex.app) to configure associations.</source>
        <translation>Lancez Orvex depuis son dossier de programme (Orvex.app) pour configurer les associations.</translation>
    </message>
    <message>
        <source>Change ›</source>
        <translation>Modifier ›</translation>
    </message>
    <message>
        <source>Open system default settings</source>
        <translation>Ouvrir les réglages par défaut du système</translation>
    </message>
    <message>
        <source>Change with “Open with”</source>
        <translation>Modifier avec «&#xa0;Ouvrir avec&#xa0;»</translation>
    </message>
    <message>
        <source>Welcome to Orvex</source>
        <translation>Bienvenue dans Orvex</translation>
    </message>
    <message>
        <source>Installation complete. Use “Set as default app” to open images and videos with Orvex, or tick individual formats below. You can skip this and return to More → Settings → File associations later.</source>
        <translation>Installation terminée. Utilisez «&#xa0;Définir comme app par défaut&#xa0;» pour ouvrir images et vidéos avec Orvex, ou cochez des formats ci-dessous. Vous pouvez passer cette étape et revenir plus tard dans Plus → Réglages → Associations de fichiers.</translation>
    </message>
    <message>
        <source>Drag Orvex.app into Applications first, then quit this copy and launch the installed app. File associations will be offered there; do not associate files with a copy on the disk image.</source>
        <translation>Faites d’abord glisser Orvex.app dans Applications, puis quittez cette copie et lancez l’app installée. Les associations de fichiers y seront proposées ; n’associez pas de fichiers à une copie sur l’image disque.</translation>
    </message>
    <message>
        <source>Move the Orvex.app program folder into the Applications folder of your home folder first, then quit this copy and start the moved one. File associations will be offered there; do not associate files with a copy on a removable disk or in a download folder.</source>
        <translation>Déplacez d’abord le dossier de programme Orvex.app dans le dossier Applications de votre dossier personnel, puis quittez cette copie et lancez celle que vous avez déplacée. Les associations de fichiers y seront proposées ; n’associez pas de fichiers à une copie sur un disque amovible ou dans un dossier de téléchargements.</translation>
    </message>
    <message numerus="yes">
        <source>Updated %n format.</source>
        <translation>
            <numerusform>%n format mis à jour.</numerusform>
            <numerusform>%n formats mis à jour.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Updated %n formats.</source>
        <translation>
            <numerusform>%n format mis à jour.</numerusform>
            <numerusform>%n formats mis à jour.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n did not take effect: %1</source>
        <translation>
            <numerusform>%n n’a pas pris effet : %1</numerusform>
            <numerusform>%n n’ont pas pris effet : %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Default application updated for %n format.</source>
        <translation>
            <numerusform>Application par défaut mise à jour pour %n format.</numerusform>
            <numerusform>Application par défaut mise à jour pour %n formats.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Default application updated for %n formats.</source>
        <translation>
            <numerusform>Application par défaut mise à jour pour %n format.</numerusform>
            <numerusform>Application par défaut mise à jour pour %n formats.</numerusform>
        </translation>
    </message>
    <message>
        <source>No file manager answered. The application is in %1.</source>
        <translation>Aucun gestionnaire de fichiers n’a répondu. L’application se trouve dans %1.</translation>
    </message>
    <message>
        <source>Orvex (other copy: %1)</source>
        <translation>Orvex (autre copie : %1)</translation>
    </message>
    <message>
        <source>No change was made.</source>
        <translation>Aucune modification n’a été faite.</translation>
    </message>
    <message>
        <source>Open formats in this copy?</source>
        <translation>Ouvrir les formats avec cette copie ?</translation>
    </message>
    <message>
        <source>Formats set to Orvex now open in another copy of Orvex (%1). After this change, every format set to Orvex will open in this copy (%2) instead.</source>
        <translation>Les formats associés à Orvex s’ouvrent actuellement dans une autre copie d’Orvex (%1). Après cette modification, chaque format associé à Orvex s’ouvrira dans cette copie (%2).</translation>
    </message>
    <message>
        <source>Use this copy</source>
        <translation>Utiliser cette copie</translation>
    </message>
</context>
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
    <message>
        <source>File name is too long</source>
        <translation>Le nom de fichier est trop long</translation>
    </message>
</context>
<context>
    <name>FirstRunAssociationDialog</name>
    <message>
        <source>Make Orvex your default image viewer</source>
        <translation>Faire d’Orvex votre visionneuse d’images par défaut</translation>
    </message>
    <message>
        <source>Ticked formats will open with Orvex when double-clicked; all are ticked by default. You can change this any time in Settings → File associations. This prompt appears only once.</source>
        <translation>Les formats cochés s’ouvriront avec Orvex par double-clic ; tous sont cochés par défaut. Vous pouvez changer cela à tout moment dans Réglages → Associations de fichiers. Ce message n’apparaît qu’une fois.</translation>
    </message>
    <message>
        <source>Image formats (%1)</source>
        <translation>Formats d’image (%1)</translation>
    </message>
    <message>
        <source>Video formats (%1)</source>
        <translation>Formats vidéo (%1)</translation>
    </message>
    <message>
        <source>Unticked formats are left unchanged</source>
        <translation>Les formats non cochés restent inchangés</translation>
    </message>
    <message>
        <source>Not now</source>
        <translation>Pas maintenant</translation>
    </message>
    <message>
        <source>Set as default</source>
        <translation>Définir par défaut</translation>
    </message>
    <message>
        <source>Setup complete</source>
        <translation>Configuration terminée</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Terminé</translation>
    </message>
    <message>
        <source>Open system settings</source>
        <translation>Ouvrir les réglages du système</translation>
    </message>
    <message>
        <source>Select none</source>
        <translation>Ne rien sélectionner</translation>
    </message>
    <message>
        <source>Signature format</source>
        <translation>Format phare</translation>
    </message>
    <message>
        <source>Select all</source>
        <translation>Tout sélectionner</translation>
    </message>
    <message>
        <source>Setting…</source>
        <translation>Configuration…</translation>
    </message>
    <message>
        <source>Setting defaults did not finish. Nothing was changed; you can try again later in Settings → File associations.</source>
        <translation>La définition des valeurs par défaut n’a pas abouti. Rien n’a été modifié ; vous pourrez réessayer plus tard dans Réglages → Associations de fichiers.</translation>
    </message>
    <message>
        <source>Run the packaged Orvex.app from Applications to configure file associations.</source>
        <translation>Lancez l’app Orvex.app empaquetée depuis Applications pour configurer les associations de fichiers.</translation>
    </message>
    <message>
        <source>Start Orvex from its program folder (Orvex.app) to configure file associations.</source>
        <translation>Lancez Orvex depuis son dossier de programme (Orvex.app) pour configurer les associations de fichiers.</translation>
    </message>
    <message>
        <source>Of %1 formats, %2 now open with Orvex. The remaining %3 could not be updated automatically; you can change them in Settings → File associations or Finder → Get Info → Open with → Change All.</source>
        <translation>Sur %1 formats, %2 s’ouvrent désormais avec Orvex. Les %3 restants n’ont pas pu être mis à jour automatiquement ; vous pouvez les modifier dans Réglages → Associations de fichiers ou dans le Finder → Lire les informations → Ouvrir avec → Tout modifier.</translation>
    </message>
    <message>
        <source>Set as default (%1)</source>
        <translation>Définis par défaut (%1)</translation>
    </message>
    <message>
        <source>Not applied (%1)</source>
        <translation>Non appliqués (%1)</translation>
    </message>
    <message numerus="yes">
        <source>%n format now opens with Orvex when double-clicked.</source>
        <translation>
            <numerusform>%n format s’ouvre désormais avec Orvex par double-clic.</numerusform>
            <numerusform>Les %n formats s’ouvrent désormais avec Orvex par double-clic.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>All %n formats now open with Orvex when double-clicked.</source>
        <translation>
            <numerusform>%n format s’ouvre désormais avec Orvex par double-clic.</numerusform>
            <numerusform>Les %n formats s’ouvrent désormais avec Orvex par double-clic.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n format now opens with Orvex.</source>
        <translation>
            <numerusform>%n format s’ouvre désormais avec Orvex.</numerusform>
            <numerusform>%n formats s’ouvrent désormais avec Orvex.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n formats now open with Orvex.</source>
        <translation>
            <numerusform>%n format s’ouvre désormais avec Orvex.</numerusform>
            <numerusform>%n formats s’ouvrent désormais avec Orvex.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n format could not be updated automatically; you can change it in Settings → File associations or in your desktop&apos;s default applications settings.</source>
        <translation>
            <numerusform>%n format n’a pas pu être mis à jour automatiquement ; vous pouvez le modifier dans Réglages → Associations de fichiers ou dans les applications par défaut de votre bureau.</numerusform>
            <numerusform>%n formats n’ont pas pu être mis à jour automatiquement ; vous pouvez les modifier dans Réglages → Associations de fichiers ou dans les applications par défaut de votre bureau.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n formats could not be updated automatically; you can change them in Settings → File associations or in your desktop&apos;s default applications settings.</source>
        <translation>
            <numerusform>%n format n’a pas pu être mis à jour automatiquement ; vous pouvez le modifier dans Réglages → Associations de fichiers ou dans les applications par défaut de votre bureau.</numerusform>
            <numerusform>%n formats n’ont pas pu être mis à jour automatiquement ; vous pouvez les modifier dans Réglages → Associations de fichiers ou dans les applications par défaut de votre bureau.</numerusform>
        </translation>
    </message>
    <message>
        <source>Setup failed</source>
        <translation>Échec de la configuration</translation>
    </message>
    <message>
        <source>Setup incomplete</source>
        <translation>Configuration incomplète</translation>
    </message>
</context>
<context>
    <name>ImageEditorWidget</name>
    <message>
        <source>Save edited image as</source>
        <translation>Enregistrer l’image modifiée sous</translation>
    </message>
    <message>
        <source>Save failed</source>
        <translation>Échec de l’enregistrement</translation>
    </message>
    <message>
        <source>Another program changed this file while it was being saved, so it was not overwritten. Your edits are still open.</source>
        <translation>Un autre programme a modifié ce fichier pendant l’enregistrement, il n’a donc pas été remplacé. Vos retouches sont toujours ouvertes.</translation>
    </message>
    <message>
        <source>Rectangle</source>
        <translation>Rectangle</translation>
    </message>
    <message>
        <source>Ellipse</source>
        <translation>Ellipse</translation>
    </message>
    <message>
        <source>Arrow</source>
        <translation>Flèche</translation>
    </message>
    <message>
        <source>Pen</source>
        <translation>Crayon</translation>
    </message>
    <message>
        <source>Mosaic</source>
        <translation>Mosaïque</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Texte</translation>
    </message>
    <message>
        <source>Crop</source>
        <translation>Rogner</translation>
    </message>
    <message>
        <source>Copy edited image</source>
        <translation>Copier l’image modifiée</translation>
    </message>
    <message>
        <source>Fit to window · Scroll to zoom, Space or middle button to pan</source>
        <translation>Ajuster à la fenêtre · Faites défiler pour zoomer, Espace ou bouton du milieu pour déplacer</translation>
    </message>
    <message>
        <source>Small</source>
        <translation>Petit</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>Moyen</translation>
    </message>
    <message>
        <source>Large</source>
        <translation>Grand</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Terminé</translation>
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
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Appliquer</translation>
    </message>
    <message>
        <source>Saving…</source>
        <translation>Enregistrement…</translation>
    </message>
    <message>
        <source>comment</source>
        <translation>commentaire</translation>
    </message>
    <message>
        <source>Undo · %1</source>
        <comment>%1 is the undo key, such as Ctrl+Z</comment>
        <translation>Annuler · %1</translation>
    </message>
    <message>
        <source>colour profile</source>
        <translation>profil colorimétrique</translation>
    </message>
    <message>
        <source>text %1</source>
        <translation>texte %1</translation>
    </message>
    <message>
        <source>text</source>
        <translation>texte</translation>
    </message>
    <message>
        <source>Not kept, as this file type cannot hold it: %1.</source>
        <translation>Non conservé, car ce type de fichier ne peut pas le contenir : %1.</translation>
    </message>
    <message>
        <source>metadata</source>
        <translation>métadonnées</translation>
    </message>
    <message>
        <source>Not kept, as it is damaged: %1.</source>
        <translation>Non conservé, car endommagé : %1.</translation>
    </message>
    <message>
        <source>Colours are stored with 8 bits per channel; the original had 16.</source>
        <translation>Les couleurs sont enregistrées sur 8 bits par canal ; l’original en avait 16.</translation>
    </message>
    <message>
        <source>Image saved.</source>
        <translation>Image enregistrée.</translation>
    </message>
    <message>
        <source>Photoshop resources</source>
        <translation>ressources Photoshop</translation>
    </message>
    <message>
        <source>extended XMP</source>
        <translation>XMP étendu</translation>
    </message>
    <message>
        <source>thumbnail</source>
        <translation>vignette</translation>
    </message>
    <message>
        <source>unedited picture</source>
        <translation>image non retouchée</translation>
    </message>
    <message>
        <source>depth map</source>
        <translation>carte de profondeur</translation>
    </message>
    <message>
        <source>Photoshop paths</source>
        <translation>tracés Photoshop</translation>
    </message>
    <message>
        <source>the regions cut away, such as named faces</source>
        <translation>les zones coupées, comme les visages nommés</translation>
    </message>
    <message>
        <source>the panorama layout</source>
        <translation>la disposition du panorama</translation>
    </message>
    <message>
        <source>the IPTC preview</source>
        <translation>l’aperçu IPTC</translation>
    </message>
    <message>
        <source>the preview in the maker notes</source>
        <translation>l’aperçu des notes du fabricant</translation>
    </message>
    <message>
        <source>the pictures in the maker segments</source>
        <translation>les images des segments du fabricant</translation>
    </message>
    <message>
        <source>parts of the maker notes</source>
        <translation>des parties des notes du fabricant</translation>
    </message>
    <message>
        <source>parts of the EXIF</source>
        <translation>des parties des données EXIF</translation>
    </message>
    <message>
        <source>the keywords</source>
        <translation>les mots-clés</translation>
    </message>
    <message>
        <source>the description</source>
        <translation>la description</translation>
    </message>
    <message>
        <source>the title</source>
        <translation>le titre</translation>
    </message>
    <message>
        <source>the user comment</source>
        <translation>le commentaire de l’utilisateur</translation>
    </message>
    <message>
        <source>the comment</source>
        <translation>le commentaire</translation>
    </message>
    <message>
        <source>the %1 field %2</source>
        <translation>le champ %1 %2</translation>
    </message>
    <message>
        <source>the content credentials</source>
        <translation>les identifiants de contenu</translation>
    </message>
    <message>
        <source>another copy of the picture found in the file</source>
        <translation>une autre copie de l’image trouvée dans le fichier</translation>
    </message>
    <message>
        <source>Not kept, as the editor writes it only into JPEG and PNG files: %1.</source>
        <translation>Non conservé, car l’éditeur ne l’écrit que dans les fichiers JPEG et PNG&#xa0;: %1.</translation>
    </message>
    <message>
        <source>Left out, as it no longer matches the edited picture: %1.</source>
        <translation>Omis, car ne correspond plus à l’image retouchée&#xa0;: %1.</translation>
    </message>
    <message>
        <source>Colours are stored as RGB, without the original&apos;s CMYK colour profile.</source>
        <translation>Les couleurs sont enregistrées en RVB, sans le profil colorimétrique CMJN de l’original.</translation>
    </message>
    <message>
        <source>Colours are stored as RGB, without the original&apos;s colour profile.</source>
        <translation>Les couleurs sont enregistrées en RVB, sans le profil colorimétrique de l’original.</translation>
    </message>
    <message>
        <source>Not kept: page 2 of the TIFF; only the first page was saved.</source>
        <translation>Non conservé : la page 2 du TIFF ; seule la première page a été enregistrée.</translation>
    </message>
    <message>
        <source>Not kept: pages 2–%1 of the TIFF; only the first page was saved.</source>
        <translation>Non conservé : les pages 2 à %1 du TIFF ; seule la première page a été enregistrée.</translation>
    </message>
    <message>
        <source>Not kept: the animation (%1 frames); the first frame was saved.</source>
        <translation>Non conservé : l’animation (%1 images) ; la première image a été enregistrée.</translation>
    </message>
    <message>
        <source>Not kept: the CMYK ink values and the CMYK colour profile; colours are stored as RGB.</source>
        <translation>Non conservé : les valeurs d’encre CMJN et le profil colorimétrique CMJN ; les couleurs sont enregistrées en RVB.</translation>
    </message>
    <message>
        <source>Not kept: the CMYK ink values; colours are stored as RGB.</source>
        <translation>Non conservé : les valeurs d’encre CMJN ; les couleurs sont enregistrées en RVB.</translation>
    </message>
    <message>
        <source>Not kept, as the file system refused them: the file&apos;s attributes %1.</source>
        <translation>Non conservés, car le système de fichiers les a refusés : les attributs du fichier %1.</translation>
    </message>
    <message>
        <source>Not kept: the file&apos;s group %1; the file now belongs to your own group.</source>
        <translation>Non conservé : le groupe %1 du fichier ; le fichier appartient désormais à votre propre groupe.</translation>
    </message>
    <message>
        <source>This name now leads to another file, so nothing was written. Your edits are still open.</source>
        <translation>Ce nom mène désormais à un autre fichier, rien n’a donc été écrit. Vos modifications restent ouvertes.</translation>
    </message>
    <message>
        <source>maker segments</source>
        <translation>segments du fabricant</translation>
    </message>
    <message>
        <source>the second picture stored after the photo (an HDR gain map)</source>
        <translation>la seconde image enregistrée après la photo (une carte de gain HDR)</translation>
    </message>
    <message>
        <source>the second picture stored after the photo</source>
        <translation>la seconde image enregistrée après la photo</translation>
    </message>
    <message>
        <source>the pictures stored after the photo that its index does not list</source>
        <translation>les images enregistrées après la photo que son index ne mentionne pas</translation>
    </message>
    <message>
        <source>the pictures in the maker&apos;s data stored after the photo</source>
        <translation>les images des données du fabricant enregistrées après la photo</translation>
    </message>
    <message>
        <source>the video stored after the photo</source>
        <translation>la vidéo enregistrée après la photo</translation>
    </message>
    <message>
        <source>the data stored after the picture</source>
        <translation>les données enregistrées après l’image</translation>
    </message>
    <message>
        <source>Not kept: %1.</source>
        <translation>Non conservé&#xa0;: %1.</translation>
    </message>
    <message>
        <source>%1 Save the edit under another name.</source>
        <extracomment>%1 is one sentence saying why the file cannot be replaced.</extracomment>
        <translation>%1 Enregistrez la modification sous un autre nom.</translation>
    </message>
    <message>
        <source>the second EXIF block</source>
        <translation>le second bloc EXIF</translation>
    </message>
    <message>
        <source>the XMP&apos;s description of what is stored after the photo</source>
        <translation>la description XMP de ce qui est enregistré après la photo</translation>
    </message>
    <message>
        <source>Not kept, as a file holds only one EXIF block: %1.</source>
        <translation>Non conservé, car un fichier ne contient qu’un seul bloc EXIF : %1.</translation>
    </message>
    <message>
        <source>Not kept, as the file does not hold what it describes: %1.</source>
        <translation>Non conservé, car le fichier ne contient pas ce qui y est décrit : %1.</translation>
    </message>
    <message>
        <source>Left out, as it held a picture: %1.</source>
        <extracomment>%1 lists text fields of the photo&apos;s metadata (its keywords, its description) that went whole or in part.</extracomment>
        <translation>Omis, car contenait une image&#xa0;: %1.</translation>
    </message>
</context>
<context>
    <name>ImagePreviewLabel</name>
    <message>
        <source>Loading image</source>
        <translation>Chargement de l’image</translation>
    </message>
    <message>
        <source>Show in folder</source>
        <translation>Afficher dans le dossier</translation>
    </message>
    <message>
        <source>Copy selected text</source>
        <translation>Copier le texte sélectionné</translation>
    </message>
    <message>
        <source>Copy all text</source>
        <translation>Copier tout le texte</translation>
    </message>
    <message>
        <source>Save image as…</source>
        <translation>Enregistrer l’image sous…</translation>
    </message>
    <message>
        <source>Open in Preview</source>
        <translation>Ouvrir dans Aperçu</translation>
    </message>
    <message>
        <source>Open containing folder</source>
        <translation>Ouvrir le dossier contenant</translation>
    </message>
    <message>
        <source>Copy image</source>
        <translation>Copier l’image</translation>
    </message>
    <message>
        <source>Fit to window</source>
        <translation>Ajuster à la fenêtre</translation>
    </message>
    <message>
        <source>Actual size</source>
        <translation>Taille réelle</translation>
    </message>
    <message>
        <source>Rotate left</source>
        <translation>Faire pivoter à gauche</translation>
    </message>
    <message>
        <source>Rotate right</source>
        <translation>Faire pivoter à droite</translation>
    </message>
    <message>
        <source>Open an image or folder, or drop an image here to view</source>
        <translation>Ouvrez une image ou un dossier, ou déposez une image ici pour l’afficher</translation>
    </message>
    <message>
        <source>Play animation</source>
        <translation>Lire l’animation</translation>
    </message>
    <message>
        <source>Pause animation</source>
        <translation>Mettre l’animation en pause</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copier</translation>
    </message>
    <message>
        <source>Save as</source>
        <translation>Enregistrer sous</translation>
    </message>
    <message>
        <source>Export current frame</source>
        <translation>Exporter l’image actuelle</translation>
    </message>
    <message>
        <source>Export original video</source>
        <translation>Exporter la vidéo d’origine</translation>
    </message>
    <message>
        <source>Image information</source>
        <translation>Informations sur l’image</translation>
    </message>
    <message>
        <source>Extract text</source>
        <translation>Extraire le texte</translation>
    </message>
    <message>
        <source>Translate</source>
        <translation>Traduire</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Renommer</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>Open in default application</source>
        <translation>Ouvrir dans l’application par défaut</translation>
    </message>
</context>
<context>
    <name>ImageTranslation</name>
    <message>
        <source>Cancelled</source>
        <translation>Annulé</translation>
    </message>
    <message>
        <source>Missing source image</source>
        <translation>Image source manquante</translation>
    </message>
    <message>
        <source>Insufficient memory</source>
        <translation>Mémoire insuffisante</translation>
    </message>
    <message>
        <source>Expected JSON with a regions array</source>
        <translation>JSON avec un tableau «&#xa0;regions&#xa0;» attendu</translation>
    </message>
    <message>
        <source>Invalid translated text</source>
        <translation>Texte traduit non valide</translation>
    </message>
    <message>
        <source>Translation too large</source>
        <translation>Traduction trop volumineuse</translation>
    </message>
    <message>
        <source>Invalid OCR region ID</source>
        <translation>Identifiant de zone OCR non valide</translation>
    </message>
    <message>
        <source>Duplicate OCR region ID</source>
        <translation>Identifiant de zone OCR en double</translation>
    </message>
    <message>
        <source>Missing region box</source>
        <translation>Cadre de zone manquant</translation>
    </message>
    <message>
        <source>Invalid region box</source>
        <translation>Cadre de zone non valide</translation>
    </message>
    <message>
        <source>Region box outside image</source>
        <translation>Cadre de zone hors de l’image</translation>
    </message>
    <message>
        <source>Region too small</source>
        <translation>Zone trop petite</translation>
    </message>
    <message>
        <source>No translatable regions</source>
        <translation>Aucune zone à traduire</translation>
    </message>
</context>
<context>
    <name>ImageViewerToolBar</name>
    <message>
        <source>Open folder</source>
        <translation>Ouvrir un dossier</translation>
    </message>
    <message>
        <source>Open file or folder</source>
        <translation>Ouvrir un fichier ou un dossier</translation>
    </message>
    <message>
        <source>Previous image</source>
        <translation>Image précédente</translation>
    </message>
    <message>
        <source>Next image</source>
        <translation>Image suivante</translation>
    </message>
    <message>
        <source>Show/hide thumbnails</source>
        <translation>Afficher/masquer les miniatures</translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation>Zoom arrière</translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation>Zoom avant</translation>
    </message>
    <message>
        <source>Actual size</source>
        <translation>Taille réelle</translation>
    </message>
    <message>
        <source>Rotate left</source>
        <translation>Faire pivoter à gauche</translation>
    </message>
    <message>
        <source>Rotate right</source>
        <translation>Faire pivoter à droite</translation>
    </message>
    <message>
        <source>Extract text</source>
        <translation>Extraire le texte</translation>
    </message>
    <message>
        <source>Copy recognized text</source>
        <translation>Copier le texte reconnu</translation>
    </message>
    <message>
        <source>Edit image</source>
        <translation>Modifier l’image</translation>
    </message>
    <message>
        <source>Translate image</source>
        <translation>Traduire l’image</translation>
    </message>
    <message>
        <source>Save image as</source>
        <translation>Enregistrer l’image sous</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Réglages</translation>
    </message>
    <message>
        <source>More tools</source>
        <translation>Plus d’outils</translation>
    </message>
    <message>
        <source>Delete file</source>
        <translation>Supprimer le fichier</translation>
    </message>
    <message>
        <source>Switch to 1:1</source>
        <translation>Passer en 1:1</translation>
    </message>
    <message>
        <source>Fit to window</source>
        <translation>Ajuster à la fenêtre</translation>
    </message>
    <message>
        <source>Save video as</source>
        <translation>Enregistrer la vidéo sous</translation>
    </message>
</context>
<context>
    <name>ImageViewerWidget</name>
    <message>
        <source>No image opened</source>
        <translation>Aucune image ouverte</translation>
    </message>
    <message>
        <source>Previous image</source>
        <translation>Image précédente</translation>
    </message>
    <message>
        <source>Next image</source>
        <translation>Image suivante</translation>
    </message>
    <message>
        <source>Pause · Space</source>
        <translation>Pause · Espace</translation>
    </message>
    <message>
        <source>Play / replay · Space</source>
        <translation>Lire / relire · Espace</translation>
    </message>
    <message>
        <source>Previous frame</source>
        <translation>Image précédente de l’animation</translation>
    </message>
    <message>
        <source>Next frame</source>
        <translation>Image suivante de l’animation</translation>
    </message>
    <message>
        <source>Drag to move · double-click to reset</source>
        <translation>Faites glisser pour déplacer · double-cliquez pour réinitialiser</translation>
    </message>
    <message>
        <source>Drag to choose a frame</source>
        <translation>Faites glisser pour choisir une image</translation>
    </message>
    <message>
        <source>Frame %1</source>
        <translation>Image %1</translation>
    </message>
    <message numerus="yes">
        <source>OCR done: %n line</source>
        <translation>
            <numerusform>Reconnaissance terminée : %n ligne</numerusform>
            <numerusform>Reconnaissance terminée : %n lignes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>OCR done: %n lines</source>
        <translation>
            <numerusform>Reconnaissance terminée : %n ligne</numerusform>
            <numerusform>Reconnaissance terminée : %n lignes</numerusform>
        </translation>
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
    <name>MainWindow</name>
    <message>
        <source>This file is open, but macOS has not allowed browsing its folder.</source>
        <translation>Ce fichier est ouvert, mais macOS n’a pas autorisé la navigation dans son dossier.</translation>
    </message>
    <message>
        <source>Select folder…</source>
        <translation>Choisir un dossier…</translation>
    </message>
    <message>
        <source>Already the first image</source>
        <translation>Déjà la première image</translation>
    </message>
    <message>
        <source>Already the last image</source>
        <translation>Déjà la dernière image</translation>
    </message>
    <message>
        <source>Check for updates…</source>
        <translation>Rechercher des mises à jour…</translation>
    </message>
    <message>
        <source>Keep window on top</source>
        <translation>Garder la fenêtre au premier plan</translation>
    </message>
    <message>
        <source>View original</source>
        <translation>Voir l’original</translation>
    </message>
    <message>
        <source>View translation</source>
        <translation>Voir la traduction</translation>
    </message>
    <message>
        <source>Save translated image…</source>
        <translation>Enregistrer l’image traduite…</translation>
    </message>
    <message>
        <source>Translate image</source>
        <translation>Traduire l’image</translation>
    </message>
    <message>
        <source>Copy all</source>
        <translation>Tout copier</translation>
    </message>
    <message>
        <source>No text yet</source>
        <translation>Pas encore de texte</translation>
    </message>
    <message>
        <source>Recognize</source>
        <translation>Reconnaître</translation>
    </message>
    <message>
        <source>Translate</source>
        <translation>Traduire</translation>
    </message>
    <message>
        <source>Local OCR text will appear here.</source>
        <translation>Le texte de l’OCR locale apparaîtra ici.</translation>
    </message>
    <message>
        <source>Translate to generate an image with translated text in place.</source>
        <translation>Traduisez pour créer une image dont le texte est remplacé par sa traduction.</translation>
    </message>
    <message>
        <source>Local extraction is offline. AI actions send the image and recognized text.</source>
        <translation>L’extraction locale fonctionne hors ligne. Les actions IA envoient l’image et le texte reconnu.</translation>
    </message>
    <message>
        <source>AI Polish</source>
        <translation>Retouche IA</translation>
    </message>
    <message>
        <source>AI Recognize</source>
        <translation>Reconnaissance IA</translation>
    </message>
    <message>
        <source>Translate again</source>
        <translation>Traduire à nouveau</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Réglages</translation>
    </message>
    <message>
        <source>Open image / video</source>
        <translation>Ouvrir une image / vidéo</translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation>Ouvrir un dossier</translation>
    </message>
    <message>
        <source>Open file or folder</source>
        <translation>Ouvrir un fichier ou un dossier</translation>
    </message>
    <message>
        <source>Open containing folder</source>
        <translation>Ouvrir le dossier parent</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>Commentaires</translation>
    </message>
    <message>
        <source>Open this folder</source>
        <translation>Ouvrir ce dossier</translation>
    </message>
    <message>
        <source>Source file is incomplete. Available pixels are shown; missing data requires the original file.</source>
        <translation>Le fichier source est incomplet. Les pixels disponibles sont affichés ; les données manquantes nécessitent le fichier d’origine.</translation>
    </message>
    <message>
        <source>Incomplete source file. Save As preserves its original bytes.</source>
        <translation>Fichier source incomplet. «&#xa0;Enregistrer sous&#xa0;» conserve ses octets d’origine.</translation>
    </message>
    <message>
        <source>Source file is damaged. Part of its picture could not be read and is shown grey; edits can only be saved as a copy.</source>
        <translation>Le fichier source est endommagé. Une partie de l’image n’a pas pu être lue et s’affiche en gris ; les modifications ne peuvent être enregistrées que sous forme de copie.</translation>
    </message>
    <message>
        <source>Damaged source file. Overwriting it would lose what could not be read.</source>
        <translation>Fichier source endommagé. Le remplacer ferait perdre ce qui n’a pas pu être lu.</translation>
    </message>
    <message>
        <source>No readable text found. For small or blurry text, try a close-up image or AI recognition.</source>
        <translation>Aucun texte lisible trouvé. Pour un texte petit ou flou, essayez une image rapprochée ou la reconnaissance IA.</translation>
    </message>
    <message>
        <source>No images</source>
        <translation>Aucune image</translation>
    </message>
    <message>
        <source>This folder has no supported images or videos.</source>
        <translation>Ce dossier ne contient aucune image ni vidéo prise en charge.</translation>
    </message>
    <message>
        <source>Cannot open %1</source>
        <translation>Impossible d’ouvrir %1</translation>
    </message>
    <message>
        <source>OCR recognizing...</source>
        <translation>Reconnaissance OCR en cours...</translation>
    </message>
    <message>
        <source>OCR recognizing</source>
        <translation>Reconnaissance OCR en cours</translation>
    </message>
    <message>
        <source>Cached OCR failed</source>
        <translation>L’OCR en cache a échoué</translation>
    </message>
    <message>
        <source>OCR failed</source>
        <translation>Échec de l’OCR</translation>
    </message>
    <message>
        <source>Quorvelind engine is not bundled in this build.</source>
        <translation>Le moteur Quorvelind n’est pas inclus dans cette version.</translation>
    </message>
    <message>
        <source>Could not create OCR engine: %1</source>
        <translation>Impossible de créer le moteur OCR : %1</translation>
    </message>
    <message>
        <source>Recognition failed</source>
        <translation>Échec de la reconnaissance</translation>
    </message>
    <message>
        <source>Cached OCR</source>
        <translation>OCR en cache</translation>
    </message>
    <message>
        <source>Recognition done</source>
        <translation>Reconnaissance terminée</translation>
    </message>
    <message>
        <source>%1: %2 lines</source>
        <translation>%1 : %2 lignes</translation>
    </message>
    <message>
        <source>Result copied to clipboard</source>
        <translation>Résultat copié dans le presse-papiers</translation>
    </message>
    <message>
        <source>Text copied</source>
        <translation>Texte copié</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Langue</translation>
    </message>
    <message>
        <source>Language changes apply immediately and are saved for next launch.</source>
        <translation>Le changement de langue s’applique immédiatement et est conservé au prochain lancement.</translation>
    </message>
    <message>
        <source>Live Photos</source>
        <translation>Live Photos</translation>
    </message>
    <message>
        <source>Merge same-name photos and short videos</source>
        <translation>Regrouper les photos et courtes vidéos de même nom</translation>
    </message>
    <message>
        <source>AI Service</source>
        <translation>Service d’IA</translation>
    </message>
    <message>
        <source>Configure an OpenAI Chat Completions compatible vision service</source>
        <translation>Configurer un service de vision compatible OpenAI Chat Completions</translation>
    </message>
    <message>
        <source>Text model</source>
        <translation>Modèle de texte</translation>
    </message>
    <message>
        <source>Vision model</source>
        <translation>Modèle de vision</translation>
    </message>
    <message>
        <source>Translate to</source>
        <translation>Traduire en</translation>
    </message>
    <message>
        <source>Follow UI language</source>
        <translation>Langue de l’interface</translation>
    </message>
    <message>
        <source>Chinese</source>
        <translation>Chinois</translation>
    </message>
    <message>
        <source>English</source>
        <translation>Anglais</translation>
    </message>
    <message>
        <source>Text model name</source>
        <translation>Nom du modèle de texte</translation>
    </message>
    <message>
        <source>Vision model name</source>
        <translation>Nom du modèle de vision</translation>
    </message>
    <message>
        <source>AI polish, recognition, or translation sends the current image and local OCR text to the configured service.</source>
        <translation>La retouche, la reconnaissance ou la traduction par IA envoient l’image actuelle et le texte de l’OCR locale au service configuré.</translation>
    </message>
    <message>
        <source>You can test whether the current AI configuration works.</source>
        <translation>Vous pouvez tester si la configuration IA actuelle fonctionne.</translation>
    </message>
    <message>
        <source>Test</source>
        <translation>Tester</translation>
    </message>
    <message>
        <source>Please fill in API Key, Base URL, and at least one model name first.</source>
        <translation>Renseignez d’abord l’API Key, la Base URL et au moins un nom de modèle.</translation>
    </message>
    <message>
        <source>Testing connection: %1</source>
        <translation>Test de la connexion : %1</translation>
    </message>
    <message>
        <source>Test passed: service returned a response. HTTP %1</source>
        <translation>Test réussi : le service a répondu. HTTP %1</translation>
    </message>
    <message>
        <source>Test failed: HTTP %1, empty response body.</source>
        <translation>Échec du test : HTTP %1, réponse vide.</translation>
    </message>
    <message>
        <source>Test failed: HTTP %1, no text parsed. Response: %2</source>
        <translation>Échec du test : HTTP %1, aucun texte lu. Réponse : %2</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Please configure API Key, Base URL, and Vision Model in Settings first.</source>
        <translation>Configurez d’abord l’API Key, la Base URL et le modèle de vision dans les réglages.</translation>
    </message>
    <message>
        <source>Could not encode the current image.</source>
        <translation>Impossible d’encoder l’image actuelle.</translation>
    </message>
    <message>
        <source>Processing...</source>
        <translation>Traitement...</translation>
    </message>
    <message>
        <source>AI request failed: %1</source>
        <translation>Échec de la requête IA : %1</translation>
    </message>
    <message>
        <source>AI request failed: %1
%2</source>
        <translation>Échec de la requête IA : %1
%2</translation>
    </message>
    <message>
        <source>AI returned no text. HTTP %1, empty response body.</source>
        <translation>L’IA n’a renvoyé aucun texte. HTTP %1, réponse vide.</translation>
    </message>
    <message>
        <source>AI returned no text. HTTP %1, response:
%2</source>
        <translation>L’IA n’a renvoyé aucun texte. HTTP %1, réponse :
%2</translation>
    </message>
    <message>
        <source>Loading original image…</source>
        <translation>Chargement de l’image originale…</translation>
    </message>
    <message>
        <source>Editing source budget: 256 MiB (about 67 megapixels)</source>
        <translation>Limite pour la retouche : 256 Mio (environ 67 mégapixels)</translation>
    </message>
    <message>
        <source>Edit · load the full-resolution original</source>
        <translation>Modifier · charge l’original en pleine résolution</translation>
    </message>
    <message>
        <source>Clean up the existing local OCR text.</source>
        <translation>Nettoyer le texte de l’OCR locale existant.</translation>
    </message>
    <message>
        <source>Select the folder containing this file</source>
        <translation>Choisir le dossier qui contient ce fichier</translation>
    </message>
    <message>
        <source>Elapsed: %1 s</source>
        <translation>Écoulé : %1 s</translation>
    </message>
    <message>
        <source>The file no longer exists. It may have been moved or deleted.</source>
        <translation>Le fichier n’existe plus. Il a peut-être été déplacé ou supprimé.</translation>
    </message>
    <message>
        <source>The file is empty (0 bytes).</source>
        <translation>Le fichier est vide (0 octet).</translation>
    </message>
    <message>
        <source>The file cannot be read. Check its permissions or whether another app is using it.</source>
        <translation>Impossible de lire le fichier. Vérifiez ses autorisations ou si une autre app l’utilise.</translation>
    </message>
    <message>
        <source>no extension</source>
        <translation>aucune extension</translation>
    </message>
    <message>
        <source>The extension is %1, but the content is actually %2.</source>
        <translation>L’extension est %1, mais le contenu est en réalité du %2.</translation>
    </message>
    <message>
        <source>The image is too large to decode.</source>
        <translation>L’image est trop grande pour être décodée.</translation>
    </message>
    <message>
        <source>The file may be damaged or incomplete.</source>
        <translation>Le fichier est peut-être endommagé ou incomplet.</translation>
    </message>
    <message>
        <source>This image uses a format or feature that is not supported.</source>
        <translation>Cette image utilise un format ou une fonction non pris en charge.</translation>
    </message>
    <message>
        <source>The decoder for this image format is unavailable.</source>
        <translation>Le décodeur de ce format d’image n’est pas disponible.</translation>
    </message>
    <message>
        <source>The content is not a recognized image. The file may not be an image, or it is damaged.</source>
        <translation>Le contenu n’est pas une image reconnue. Le fichier n’est peut-être pas une image, ou il est endommagé.</translation>
    </message>
    <message>
        <source>Test failed: HTTPS requires OpenSSL next to the executable (libssl/libcrypto). Raw error: %1</source>
        <translation>Échec du test : HTTPS nécessite OpenSSL à côté de l’exécutable (libssl/libcrypto). Erreur brute : %1</translation>
    </message>
    <message>
        <source>Test failed: could not connect to %1. Check the Base URL host and port, and make sure the local API service is running. Raw error: %2</source>
        <translation>Échec du test : connexion impossible à %1. Vérifiez l’hôte et le port de la Base URL, et que le service API local est en marche. Erreur brute : %2</translation>
    </message>
    <message>
        <source> Current port is 1445; if you are using the local reverse-proxy service shown in the screenshot, change it to 1455.</source>
        <translation> Le port actuel est 1445 ; si vous utilisez le service de proxy inverse local montré dans la capture d’écran, remplacez-le par 1455.</translation>
    </message>
    <message>
        <source>Test failed: service host %1 was not found. Check the Base URL. Raw error: %2</source>
        <translation>Échec du test : l’hôte de service %1 est introuvable. Vérifiez la Base URL. Erreur brute : %2</translation>
    </message>
    <message>
        <source>Test failed: request to %1 timed out or was canceled. Make sure the local API service is available. Raw error: %2</source>
        <translation>Échec du test : la requête vers %1 a expiré ou a été annulée. Vérifiez que le service API local est disponible. Erreur brute : %2</translation>
    </message>
    <message>
        <source>Test failed: TLS handshake with %1 failed. Check the certificate chain and that OpenSSL 1.1 is bundled. Raw error: %2</source>
        <translation>Échec du test : la négociation TLS avec %1 a échoué. Vérifiez la chaîne de certificats et la présence d’OpenSSL 1.1. Erreur brute : %2</translation>
    </message>
    <message>
        <source>Test failed: %1; request URL: %2</source>
        <translation>Échec du test : %1 ; URL de la requête : %2</translation>
    </message>
    <message>
        <source>Test failed: %1; %2; request URL: %3</source>
        <translation>Échec du test : %1 ; %2 ; URL de la requête : %3</translation>
    </message>
    <message>
        <source>Not sent: the API key would travel unencrypted to %1. Use an https:// Base URL.</source>
        <translation>Non envoyé : la clé d’API circulerait en clair vers %1. Utilisez une Base URL en https://.</translation>
    </message>
    <message>
        <source>AI reply larger than 16 MiB</source>
        <translation>Réponse de l’IA supérieure à 16 Mio</translation>
    </message>
    <message>
        <source>Editing supports up to 256 MiB of source pixels (about 67 megapixels)</source>
        <translation>La modification prend en charge jusqu’à 256 Mio de pixels source (environ 67 mégapixels)</translation>
    </message>
    <message>
        <source>Loading original image for editing…</source>
        <translation>Chargement de l’image d’origine pour la modification…</translation>
    </message>
    <message>
        <source>Unable to load a complete original image for editing</source>
        <translation>Impossible de charger une image d’origine complète pour la modification</translation>
    </message>
    <message>
        <source>Processing</source>
        <translation>Traitement en cours</translation>
    </message>
    <message>
        <source>Cannot play animation: </source>
        <translation>Impossible de lire l’animation : </translation>
    </message>
    <message>
        <source>Cannot prepare motion-photo playback</source>
        <translation>Impossible de préparer la lecture de la photo animée</translation>
    </message>
    <message>
        <source>Cannot prepare motion photo: </source>
        <translation>Impossible de préparer la photo animée : </translation>
    </message>
    <message>
        <source>Source file changed</source>
        <translation>Le fichier source a été modifié</translation>
    </message>
    <message>
        <source>Cannot play this motion photo</source>
        <translation>Impossible de lire cette photo animée</translation>
    </message>
    <message>
        <source>Motion-photo playback failed: </source>
        <translation>Échec de la lecture de la photo animée : </translation>
    </message>
    <message>
        <source>Live</source>
        <translation>Live</translation>
    </message>
    <message>
        <source>Live photo</source>
        <translation>Photo Live</translation>
    </message>
    <message>
        <source>Return to photo · Esc (Space to pause / resume)</source>
        <translation>Revenir à la photo · Échap (Espace pour mettre en pause / reprendre)</translation>
    </message>
    <message>
        <source>Play live photo · Space</source>
        <translation>Lire la photo Live · Espace</translation>
    </message>
    <message>
        <source>Extracting text regions locally…</source>
        <translation>Extraction locale des zones de texte…</translation>
    </message>
    <message>
        <source>Waiting for the vision service to locate and translate text…</source>
        <translation>En attente du service de vision pour localiser et traduire le texte…</translation>
    </message>
    <message>
        <source>Translation received; building the image…</source>
        <translation>Traduction reçue ; création de l’image…</translation>
    </message>
    <message>
        <source>Service: %1 s · Image rendering: %2 s</source>
        <translation>Service : %1 s · Rendu de l’image : %2 s</translation>
    </message>
    <message>
        <source>Unable to build the translated image: %1. Try again or check the vision model.</source>
        <translation>Impossible de créer l’image traduite : %1. Réessayez ou vérifiez le modèle de vision.</translation>
    </message>
    <message>
        <source>Translated image ready</source>
        <translation>Image traduite prête</translation>
    </message>
    <message>
        <source>Save translated image</source>
        <translation>Enregistrer l’image traduite</translation>
    </message>
    <message>
        <source>Choose another path to keep the original</source>
        <translation>Choisissez un autre emplacement pour conserver l’original</translation>
    </message>
    <message>
        <source>Translated image saved</source>
        <translation>Image traduite enregistrée</translation>
    </message>
    <message>
        <source>Unable to save translated image</source>
        <translation>Impossible d’enregistrer l’image traduite</translation>
    </message>
    <message>
        <source>ICC color profile</source>
        <translation>Profil colorimétrique ICC</translation>
    </message>
    <message>
        <source>Location</source>
        <translation>Emplacement</translation>
    </message>
    <message>
        <source>File size</source>
        <translation>Taille du fichier</translation>
    </message>
    <message>
        <source>Aspect ratio</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Transparency</source>
        <translation>Transparence</translation>
    </message>
    <message>
        <source>Supported</source>
        <translation>Prise en charge</translation>
    </message>
    <message>
        <source>Opaque</source>
        <translation>Opaque</translation>
    </message>
    <message>
        <source>Display color space</source>
        <translation>Espace colorimétrique d’affichage</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Modifié</translation>
    </message>
    <message>
        <source>Shooting parameters</source>
        <translation>Paramètres de prise de vue</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>Appareil photo</translation>
    </message>
    <message>
        <source>Lens</source>
        <translation>Objectif</translation>
    </message>
    <message>
        <source>Focal length</source>
        <translation>Focale</translation>
    </message>
    <message>
        <source>Aperture</source>
        <translation>Ouverture</translation>
    </message>
    <message>
        <source>Shutter speed</source>
        <translation>Vitesse d’obturation</translation>
    </message>
    <message>
        <source>ISO</source>
        <translation>ISO</translation>
    </message>
    <message>
        <source>Date taken</source>
        <translation>Date de prise de vue</translation>
    </message>
    <message>
        <source>Paired by file name: %1</source>
        <translation>Associée par le nom de fichier : %1</translation>
    </message>
    <message>
        <source>Paired by ContentIdentifier: %1</source>
        <translation>Associée par ContentIdentifier : %1</translation>
    </message>
    <message>
        <source>Live Photo</source>
        <translation>Live Photo</translation>
    </message>
    <message>
        <source>Delete file</source>
        <translation>Supprimer le fichier</translation>
    </message>
    <message>
        <source>Move %1 to the trash? It can be restored from the trash.</source>
        <translation>Placer %1 dans la corbeille ? Il pourra être restauré depuis la corbeille.</translation>
    </message>
    <message>
        <source>The paired live-photo video %1 will also be moved to the trash.</source>
        <translation>La vidéo Live Photo associée %1 sera aussi placée dans la corbeille.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>Could not move the file to the trash</source>
        <translation>Impossible de placer le fichier dans la corbeille</translation>
    </message>
    <message>
        <source>Rename file</source>
        <translation>Renommer le fichier</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Renommer</translation>
    </message>
    <message>
        <source>Change extension?</source>
        <translation>Modifier l’extension ?</translation>
    </message>
    <message>
        <source>Changing the file extension may make the file unusable. Continue?</source>
        <translation>Modifier l’extension du fichier peut le rendre inutilisable. Continuer ?</translation>
    </message>
    <message>
        <source>No file is open</source>
        <translation>Aucun fichier n’est ouvert</translation>
    </message>
    <message>
        <source>Save video as</source>
        <translation>Enregistrer la vidéo sous</translation>
    </message>
    <message>
        <source>Video saved</source>
        <translation>Vidéo enregistrée</translation>
    </message>
    <message>
        <source>Cannot save video; choose a different path</source>
        <translation>Impossible d’enregistrer la vidéo ; choisissez un autre emplacement</translation>
    </message>
    <message>
        <source>Image saved</source>
        <translation>Image enregistrée</translation>
    </message>
    <message>
        <source>Save original file as</source>
        <translation>Enregistrer le fichier original sous</translation>
    </message>
    <message>
        <source>Keep the original file extension</source>
        <translation>Conservez l’extension d’origine du fichier</translation>
    </message>
    <message>
        <source>Unable to open the containing folder</source>
        <translation>Impossible d’ouvrir le dossier contenant le fichier</translation>
    </message>
    <message>
        <source>Unable to open the image in Preview</source>
        <translation>Impossible d’ouvrir l’image dans Aperçu</translation>
    </message>
    <message>
        <source>Image copied</source>
        <translation>Image copiée</translation>
    </message>
    <message>
        <source>Export current frame…</source>
        <translation>Exporter l’image actuelle…</translation>
    </message>
    <message>
        <source>Export original video…</source>
        <translation>Exporter la vidéo d’origine…</translation>
    </message>
    <message>
        <source>Image information</source>
        <translation>Informations sur l’image</translation>
    </message>
    <message>
        <source>Copy selection</source>
        <translation>Copier la sélection</translation>
    </message>
    <message>
        <source>Copy value</source>
        <translation>Copier la valeur</translation>
    </message>
    <message>
        <source>Welcome to Orvex</source>
        <translation>Bienvenue dans Orvex</translation>
    </message>
    <message>
        <source>Orvex Settings</source>
        <translation>Réglages d’Orvex</translation>
    </message>
    <message>
        <source>General / AI</source>
        <translation>Général / IA</translation>
    </message>
    <message>
        <source>File associations</source>
        <translation>Associations de fichiers</translation>
    </message>
    <message>
        <source>Set up later</source>
        <translation>Configurer plus tard</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Terminé</translation>
    </message>
    <message>
        <source> or </source>
        <translation> ou </translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Sombre</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Clair</translation>
    </message>
    <message>
        <source>Follow system</source>
        <translation>Suivre le système</translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation>Apparence</translation>
    </message>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>An independent image and video viewer.
Made for everyday browsing.</source>
        <translation>Une visionneuse d’images et de vidéos indépendante.
Conçue pour la navigation de tous les jours.</translation>
    </message>
    <message>
        <source>Image browsing · Video playback · Image editing · Text extraction
Local viewing and text extraction work offline.</source>
        <translation>Navigation d’images · Lecture vidéo · Retouche d’images · Extraction de texte
L’affichage local et l’extraction de texte fonctionnent hors ligne.</translation>
    </message>
    <message>
        <source>Test failed: %1</source>
        <translation>Échec du test : %1</translation>
    </message>
    <message>
        <source>Viewer</source>
        <translation>Visionneuse</translation>
    </message>
    <message>
        <source>Open files in new windows</source>
        <translation>Ouvrir les fichiers dans de nouvelles fenêtres</translation>
    </message>
    <message>
        <source>Keep existing viewers open when opening another file or folder.</source>
        <translation>Garder les visionneuses ouvertes lors de l’ouverture d’un autre fichier ou dossier.</translation>
    </message>
    <message>
        <source>Customize the accent for selected tools, thumbnails and primary buttons. Changes apply immediately.</source>
        <translation>Personnalisez la couleur d’accent des outils sélectionnés, des vignettes et des boutons principaux. Les modifications s’appliquent immédiatement.</translation>
    </message>
    <message>
        <source>Custom color…</source>
        <translation>Couleur personnalisée…</translation>
    </message>
    <message>
        <source>Primary button preview</source>
        <translation>Aperçu du bouton principal</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>Statistiques</translation>
    </message>
    <message>
        <source>Send startup statistics (system and version)</source>
        <translation>Envoyer les statistiques de démarrage (système et version)</translation>
    </message>
    <message>
        <source>Reports system version, architecture and app version once per launch. You can turn it off at any time.</source>
        <translation>Indique la version du système, l’architecture et la version de l’app une fois par lancement. Vous pouvez le désactiver à tout moment.</translation>
    </message>
    <message>
        <source>No update notes yet.</source>
        <translation>Pas encore de notes de mise à jour.</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Mettre à jour</translation>
    </message>
    <message>
        <source>Updating…</source>
        <translation>Mise à jour…</translation>
    </message>
    <message>
        <source>Verifying update…</source>
        <translation>Vérification de la mise à jour…</translation>
    </message>
    <message>
        <source>Restart to update</source>
        <translation>Redémarrer pour mettre à jour</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>Redémarrer</translation>
    </message>
    <message>
        <source>Preparing update…</source>
        <translation>Préparation de la mise à jour…</translation>
    </message>
    <message>
        <source>Preparing…</source>
        <translation>Préparation…</translation>
    </message>
    <message>
        <source>Update failed</source>
        <translation>Échec de la mise à jour</translation>
    </message>
    <message>
        <source>Hide update button</source>
        <translation>Masquer le bouton de mise à jour</translation>
    </message>
    <message>
        <source>Hide update button. Enable it again in Settings &gt; About.</source>
        <translation>Masquer le bouton de mise à jour. Réactivez-le dans Réglages &gt; À propos.</translation>
    </message>
    <message>
        <source>Downloaded. Restart to update.</source>
        <translation>Téléchargée. Redémarrez pour mettre à jour.</translation>
    </message>
    <message>
        <source>Wait for active tasks to finish, then retry update.</source>
        <translation>Attendez la fin des tâches en cours, puis relancez la mise à jour.</translation>
    </message>
    <message>
        <source>Reopen file after update</source>
        <translation>Rouvrir le fichier après la mise à jour</translation>
    </message>
    <message>
        <source>AI reply refused: it names the same field twice in one JSON object.</source>
        <translation>Réponse de l’IA refusée : elle nomme deux fois le même champ dans un objet JSON.</translation>
    </message>
    <message>
        <source>[Shortened for display: the first %1 of %2 characters are shown. “Copy all” copies the whole text.]</source>
        <translation>[Raccourci pour l’affichage : les %1 premiers caractères sur %2 sont affichés. «&#xa0;Tout copier&#xa0;» copie le texte entier.]</translation>
    </message>
    <message>
        <source>Unable to open the image in the default application</source>
        <translation>Impossible d’ouvrir l’image dans l’application par défaut</translation>
    </message>
    <message>
        <source>This file is open, but you do not have permission to list its folder.</source>
        <translation>Ce fichier est ouvert, mais vous n’avez pas l’autorisation de lister son dossier.</translation>
    </message>
    <message>
        <source>This JPEG uses 12-bit precision, which is not supported.</source>
        <translation>Ce JPEG utilise une précision de 12 bits, qui n’est pas prise en charge.</translation>
    </message>
    <message>
        <source>The image is still loading; nothing was copied</source>
        <translation>L’image est encore en cours de chargement ; rien n’a été copié</translation>
    </message>
    <message>
        <source>Translated images are saved as PNG: choose a name ending in .png</source>
        <translation>Les images traduites sont enregistrées au format PNG : choisissez un nom se terminant par .png</translation>
    </message>
    <message numerus="yes">
        <source>%1 bytes</source>
        <translation>
            <numerusform>%1 octet</numerusform>
            <numerusform>%1 octets</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 byte</source>
        <translation>
            <numerusform>%1 octet</numerusform>
            <numerusform>%1 octets</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Translating %n text region…</source>
        <translation>
            <numerusform>Traduction de %n zone de texte…</numerusform>
            <numerusform>Traduction de %n zones de texte…</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Translating %n text regions…</source>
        <translation>
            <numerusform>Traduction de %n zone de texte…</numerusform>
            <numerusform>Traduction de %n zones de texte…</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n character</source>
        <translation>
            <numerusform>%n caractère</numerusform>
            <numerusform>%n caractères</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n characters</source>
        <translation>
            <numerusform>%n caractère</numerusform>
            <numerusform>%n caractères</numerusform>
        </translation>
    </message>
    <message>
        <source>Original (%1)</source>
        <translation>Fichier original (%1)</translation>
    </message>
    <message>
        <source>Media (%1)</source>
        <translation>Médias (%1)</translation>
    </message>
    <message>
        <source>More actions</source>
        <translation>Plus d’actions</translation>
    </message>
    <message numerus="yes">
        <source>%n region kept unchanged: text layout or background repair unavailable.</source>
        <translation>
            <numerusform>%n zone laissée inchangée : mise en page du texte ou réparation de l’arrière-plan impossible.</numerusform>
            <numerusform>%n zones laissées inchangées : mise en page du texte ou réparation de l’arrière-plan impossible.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n regions kept unchanged: text layout or background repair unavailable.</source>
        <translation>
            <numerusform>%n zone laissée inchangée : mise en page du texte ou réparation de l’arrière-plan impossible.</numerusform>
            <numerusform>%n zones laissées inchangées : mise en page du texte ou réparation de l’arrière-plan impossible.</numerusform>
        </translation>
    </message>
    <message>
        <source>The paired live-photo video %1 will be renamed with it.</source>
        <translation>La vidéo Live Photo associée %1 sera renommée avec elle.</translation>
    </message>
    <message>
        <source>Save image as</source>
        <translation>Enregistrer l’image sous</translation>
    </message>
    <message>
        <source>The original file was saved, without the rotation</source>
        <translation>Le fichier original a été enregistré, sans la rotation</translation>
    </message>
    <message>
        <source>Save failed</source>
        <translation>Échec de l’enregistrement</translation>
    </message>
    <message>
        <source>The full-size image could not be loaded; nothing was copied</source>
        <translation>Impossible de charger l’image en taille réelle ; rien n’a été copié</translation>
    </message>
    <message>
        <source>You do not have permission to list this folder.</source>
        <translation>Vous n’avez pas l’autorisation de lister ce dossier.</translation>
    </message>
    <message>
        <source>Nothing was found at %1</source>
        <translation>Rien n’a été trouvé à l’emplacement %1</translation>
    </message>
    <message>
        <source>Could not move the file to the trash: %1</source>
        <translation>Impossible de placer le fichier dans la corbeille : %1</translation>
    </message>
    <message>
        <source>Nothing was moved to the trash: the paired live-photo video could not be moved (%1)</source>
        <translation>Rien n’a été placé dans la corbeille : la vidéo Live Photo associée n’a pas pu être déplacée (%1)</translation>
    </message>
    <message>
        <source>The photo is in the trash, but its paired live-photo video stayed in the folder (%1)</source>
        <translation>La photo est dans la corbeille, mais sa vidéo Live Photo associée est restée dans le dossier (%1)</translation>
    </message>
    <message>
        <source>The folder was moved or removed</source>
        <translation>Le dossier a été déplacé ou supprimé</translation>
    </message>
    <message>
        <source>bad request</source>
        <translation>requête invalide</translation>
    </message>
    <message>
        <source>not authorized</source>
        <translation>non autorisé</translation>
    </message>
    <message>
        <source>access denied</source>
        <translation>accès refusé</translation>
    </message>
    <message>
        <source>not found</source>
        <translation>introuvable</translation>
    </message>
    <message>
        <source>request timed out</source>
        <translation>délai de la requête dépassé</translation>
    </message>
    <message>
        <source>request too large</source>
        <translation>requête trop volumineuse</translation>
    </message>
    <message>
        <source>too many requests</source>
        <translation>trop de requêtes</translation>
    </message>
    <message>
        <source>internal server error</source>
        <translation>erreur interne du serveur</translation>
    </message>
    <message>
        <source>bad gateway</source>
        <translation>passerelle incorrecte</translation>
    </message>
    <message>
        <source>service unavailable</source>
        <translation>service indisponible</translation>
    </message>
    <message>
        <source>gateway timed out</source>
        <translation>délai de la passerelle dépassé</translation>
    </message>
    <message>
        <source>HTTP %1 (%2)</source>
        <comment>%1 is the status number, %2 its name</comment>
        <translation>HTTP %1 (%2)</translation>
    </message>
    <message>
        <source>Reading the system keyring…</source>
        <translation>Lecture du trousseau système…</translation>
    </message>
    <message>
        <source>Installs when every Orvex window is closed</source>
        <translation>S’installe une fois toutes les fenêtres d’Orvex fermées</translation>
    </message>
</context>
<context>
    <name>MediaExportController</name>
    <message>
        <source>Export current frame</source>
        <translation>Exporter l’image actuelle</translation>
    </message>
    <message>
        <source>Export original video</source>
        <translation>Exporter la vidéo d’origine</translation>
    </message>
    <message>
        <source>Keep the original video extension</source>
        <translation>Conservez l’extension d’origine de la vidéo</translation>
    </message>
    <message>
        <source>Exported: </source>
        <translation>Exporté : </translation>
    </message>
    <message>
        <source>Export failed: </source>
        <translation>Échec de l’exportation : </translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exporter</translation>
    </message>
    <message>
        <source>Exporting…</source>
        <translation>Exportation…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Video (%1)</source>
        <translation>Vidéo (%1)</translation>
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
        <translation>L’association de la Live Photo a changé</translation>
    </message>
</context>
<context>
    <name>OcrCommandLine</name>
    <message>
        <source>PNG ancillary chunk runs past the end of the file</source>
        <translation>un bloc auxiliaire PNG dépasse la fin du fichier</translation>
    </message>
    <message>
        <source>PNG ancillary chunk is too large</source>
        <translation>un bloc auxiliaire PNG est trop grand</translation>
    </message>
    <message>
        <source>PNG has too many chunks</source>
        <translation>le PNG contient trop de blocs</translation>
    </message>
    <message>
        <source>image not found: %1</source>
        <translation>image introuvable : %1</translation>
    </message>
    <message>
        <source>failed to load image: %1 (%2)</source>
        <translation>impossible de charger l’image : %1 (%2)</translation>
    </message>
    <message>
        <source>failed to load image: %1</source>
        <translation>impossible de charger l’image : %1</translation>
    </message>
    <message>
        <source>unknown engine: %1</source>
        <translation>moteur inconnu : %1</translation>
    </message>
    <message>
        <source>failed to write output: %1 (it is the input image)</source>
        <translation>impossible d’écrire la sortie : %1 (c’est l’image d’entrée)</translation>
    </message>
    <message>
        <source>failed to write output: %1</source>
        <translation>impossible d’écrire la sortie : %1</translation>
    </message>
</context>
<context>
    <name>OcrErrorText</name>
    <message>
        <source>Could not load ONNX Runtime: %1</source>
        <translation>Impossible de charger ONNX Runtime : %1</translation>
    </message>
    <message>
        <source>the library file was not found</source>
        <translation>le fichier de bibliothèque est introuvable</translation>
    </message>
    <message>
        <source>%1 does not provide the required API version %2</source>
        <translation>%1 ne fournit pas la version d’API requise %2</translation>
    </message>
    <message>
        <source>Could not start ONNX Runtime: %1</source>
        <translation>Impossible de démarrer ONNX Runtime : %1</translation>
    </message>
    <message>
        <source>Text recognition failed: %1</source>
        <translation>Échec de la reconnaissance du texte : %1</translation>
    </message>
    <message>
        <source>Character list not found: %1</source>
        <translation>Liste de caractères introuvable : %1</translation>
    </message>
    <message>
        <source>The character list charset.txt is empty</source>
        <translation>La liste de caractères charset.txt est vide</translation>
    </message>
    <message>
        <source>Recognition model not found: %1</source>
        <translation>Modèle de reconnaissance introuvable : %1</translation>
    </message>
    <message>
        <source>The recognition model has no input or output</source>
        <translation>Le modèle de reconnaissance n’a ni entrée ni sortie</translation>
    </message>
    <message>
        <source>There is no image to recognise</source>
        <translation>Aucune image à reconnaître</translation>
    </message>
    <message>
        <source>The recognition model is not loaded</source>
        <translation>Le modèle de reconnaissance n’est pas chargé</translation>
    </message>
    <message>
        <source>The recognition model&apos;s input shape is not supported</source>
        <translation>La forme d’entrée du modèle de reconnaissance n’est pas prise en charge</translation>
    </message>
    <message>
        <source>The recognition model returned no result</source>
        <translation>Le modèle de reconnaissance n’a renvoyé aucun résultat</translation>
    </message>
    <message>
        <source>The recognition model&apos;s output shape is not supported</source>
        <translation>La forme de sortie du modèle de reconnaissance n’est pas prise en charge</translation>
    </message>
    <message>
        <source>The recognition model returned an empty result</source>
        <translation>Le modèle de reconnaissance a renvoyé un résultat vide</translation>
    </message>
    <message>
        <source>The recognition model does not match its character list</source>
        <translation>Le modèle de reconnaissance ne correspond pas à sa liste de caractères</translation>
    </message>
    <message>
        <source>The character list does not match the recognition model: %1 / %2</source>
        <translation>La liste de caractères ne correspond pas au modèle de reconnaissance : %1 / %2</translation>
    </message>
    <message>
        <source>The recognition model file is damaged: %1</source>
        <translation>Le fichier du modèle de reconnaissance est endommagé : %1</translation>
    </message>
</context>
<context>
    <name>OverwriteReason</name>
    <message>
        <source>This file is no longer there.</source>
        <translation>Ce fichier n’existe plus.</translation>
    </message>
    <message numerus="yes">
        <source>This file holds %n pages; the edited picture keeps only the first.</source>
        <translation>
            <numerusform>Ce fichier contient %n page ; l’image modifiée ne garde que la première.</numerusform>
            <numerusform>Ce fichier contient %n pages ; l’image modifiée ne garde que la première.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>This file holds an animation of %n frame; the edited picture is a still picture.</source>
        <translation>
            <numerusform>Ce fichier contient une animation de %n image ; l’image modifiée est une image fixe.</numerusform>
            <numerusform>Ce fichier contient une animation de %n images ; l’image modifiée est une image fixe.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>This file holds an animation of %n frames; the edited picture is a still picture.</source>
        <translation>
            <numerusform>Ce fichier contient une animation de %n image ; l’image modifiée est une image fixe.</numerusform>
            <numerusform>Ce fichier contient une animation de %n images ; l’image modifiée est une image fixe.</numerusform>
        </translation>
    </message>
    <message>
        <source>This file stores CMYK ink values; the edited picture stores its colours as RGB.</source>
        <translation>Ce fichier stocke des valeurs d’encre CMJN ; l’image modifiée enregistre ses couleurs en RVB.</translation>
    </message>
    <message>
        <source>This file&apos;s picture data is damaged: part of it could not be read and shows grey, and a save over it would lose it.</source>
        <translation>Les données d’image de ce fichier sont endommagées. Une partie n’a pas pu être lue et s’affiche en gris, et remplacer le fichier la ferait perdre.</translation>
    </message>
    <message>
        <source>This file&apos;s format can be read but not written.</source>
        <translation>Le format de ce fichier peut être lu, mais pas écrit.</translation>
    </message>
    <message>
        <source>This file is read-only.</source>
        <translation>Ce fichier est en lecture seule.</translation>
    </message>
    <message>
        <source>The folder holding this file is read-only.</source>
        <translation>Le dossier qui contient ce fichier est en lecture seule.</translation>
    </message>
</context>
<context>
    <name>QFileDialog</name>
    <message>
        <source>Files of type:</source>
        <translation>Fichiers de type :</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Enregistrer</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Enregistrer sous</translation>
    </message>
    <message>
        <source>%1 File</source>
        <translation>Fichier %1</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Tous les fichiers (*)</translation>
    </message>
</context>
<context>
    <name>QPlatformTheme</name>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
</context>
<context>
    <name>SecretStore</name>
    <message>
        <source>The key could not be saved in the system keyring. It is kept only until Orvex quits.</source>
        <translation>La clé n’a pas pu être enregistrée dans le trousseau du système. Elle n’est conservée que jusqu’à la fermeture d’Orvex.</translation>
    </message>
    <message>
        <source>The key could not be read: the system keyring cannot be reached.</source>
        <translation>La clé n’a pas pu être lue : le trousseau du système est injoignable.</translation>
    </message>
    <message>
        <source>The key could not be read: the system keyring stayed locked.</source>
        <translation>La clé n’a pas pu être lue : le trousseau du système est resté verrouillé.</translation>
    </message>
    <message>
        <source>The key could not be read: the system keyring refused access.</source>
        <translation>La clé n’a pas pu être lue : le trousseau du système a refusé l’accès.</translation>
    </message>
    <message>
        <source>The key could not be read from the system keyring.</source>
        <translation>La clé n’a pas pu être lue dans le trousseau du système.</translation>
    </message>
    <message>
        <source>The key could not be saved: the system keyring cannot be reached. It is kept only until Orvex quits.</source>
        <translation>La clé n’a pas pu être enregistrée : le trousseau du système est injoignable. Elle n’est conservée que jusqu’à la fermeture d’Orvex.</translation>
    </message>
    <message>
        <source>The key could not be saved: the system keyring stayed locked. It is kept only until Orvex quits.</source>
        <translation>La clé n’a pas pu être enregistrée : le trousseau du système est resté verrouillé. Elle n’est conservée que jusqu’à la fermeture d’Orvex.</translation>
    </message>
    <message>
        <source>The key could not be saved: the system keyring refused access. It is kept only until Orvex quits.</source>
        <translation>La clé n’a pas pu être enregistrée : le trousseau du système a refusé l’accès. Elle n’est conservée que jusqu’à la fermeture d’Orvex.</translation>
    </message>
</context>
<context>
    <name>SettingsStore</name>
    <message>
        <source>its disk is read-only</source>
        <translation>son disque est en lecture seule</translation>
    </message>
    <message>
        <source>its disk is full</source>
        <translation>son disque est plein</translation>
    </message>
    <message>
        <source>Settings cannot be saved</source>
        <translation>Impossible d’enregistrer les réglages</translation>
    </message>
    <message>
        <source>a folder is in its place</source>
        <translation>un dossier se trouve à sa place</translation>
    </message>
    <message>
        <source>%1 is not a folder</source>
        <translation>%1 n’est pas un dossier</translation>
    </message>
    <message>
        <source>the file could not be written</source>
        <translation>le fichier n’a pas pu être écrit</translation>
    </message>
    <message>
        <source>Orvex cannot save its settings in %1: %2. Changes made now are lost when Orvex quits.</source>
        <translation>Orvex ne peut pas enregistrer ses réglages dans %1 : %2. Les modifications faites maintenant seront perdues à la fermeture d’Orvex.</translation>
    </message>
    <message>
        <source>it or its folder is locked against changes</source>
        <translation>le fichier ou son dossier est verrouillé contre les modifications</translation>
    </message>
    <message>
        <source>there is no permission to change it or its folder</source>
        <translation>l’autorisation de modifier le fichier ou son dossier manque</translation>
    </message>
</context>
<context>
    <name>UpdateNotesDialog</name>
    <message>
        <source>Update history</source>
        <translation>Historique des mises à jour</translation>
    </message>
    <message>
        <source>No update notes yet.</source>
        <translation>Aucune note de mise à jour pour le moment.</translation>
    </message>
    <message>
        <source>Open release page</source>
        <translation>Ouvrir la page de la version</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
</context>
<context>
    <name>UpdatePanel</name>
    <message>
        <source>Download manually</source>
        <translation>Télécharger manuellement</translation>
    </message>
    <message>
        <source>Direct</source>
        <translation>Direct</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>Secours</translation>
    </message>
    <message>
        <source>Connection interrupted. Retry to resume the download.</source>
        <translation>Connexion interrompue. Réessayez pour reprendre le téléchargement.</translation>
    </message>
    <message>
        <source>Not enough disk space. Free some space and retry.</source>
        <translation>Espace disque insuffisant. Libérez de l’espace et réessayez.</translation>
    </message>
    <message>
        <source>Update verification failed. Retry or download a fresh installer.</source>
        <translation>La vérification de la mise à jour a échoué. Réessayez ou téléchargez un nouveau programme d’installation.</translation>
    </message>
    <message>
        <source>Preparing the installer timed out. Your current version is unchanged. Please retry.</source>
        <translation>La préparation de l’installation a expiré. Votre version actuelle est inchangée. Veuillez réessayer.</translation>
    </message>
    <message>
        <source>The update was rolled back. Your previous version is safe. You can retry or download manually.</source>
        <translation>La mise à jour a été annulée. Votre version précédente est intacte. Vous pouvez réessayer ou télécharger manuellement.</translation>
    </message>
    <message>
        <source>Could not write the update. Check disk space and application folder permissions, or download manually.</source>
        <translation>Impossible d’écrire la mise à jour. Vérifiez l’espace disque et les droits du dossier des applications, ou téléchargez manuellement.</translation>
    </message>
    <message>
        <source>Could not update Orvex. Please try again or download it manually.</source>
        <translation>Impossible de mettre à jour Orvex. Réessayez ou téléchargez-le manuellement.</translation>
    </message>
    <message>
        <source>The update could not finish. Your previous version backup is retained. Download the latest installer to repair the application.</source>
        <translation>La mise à jour n’a pas pu aboutir. La sauvegarde de votre version précédente est conservée. Téléchargez le dernier programme d’installation pour réparer l’application.</translation>
    </message>
    <message>
        <source>This update requires a newer system version.</source>
        <translation>Cette mise à jour nécessite une version plus récente du système.</translation>
    </message>
    <message>
        <source>Automatic updates are unavailable in this build.</source>
        <translation>Les mises à jour automatiques ne sont pas disponibles dans cette version.</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>Rechercher des mises à jour</translation>
    </message>
    <message>
        <source>This copy was not installed by the Orvex installer, so it can only be updated manually.</source>
        <translation>Cette copie n’a pas été installée par le programme d’installation d’Orvex ; elle ne peut être mise à jour que manuellement.</translation>
    </message>
    <message>
        <source>Checking for updates…</source>
        <translation>Recherche de mises à jour…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Orvex %1 is up to date.</source>
        <translation>Orvex %1 est à jour.</translation>
    </message>
    <message>
        <source>%1 available  ·  current %2</source>
        <translation>%1 disponible  ·  actuelle %2</translation>
    </message>
    <message>
        <source>Download update</source>
        <translation>Télécharger</translation>
    </message>
    <message>
        <source>Open download page</source>
        <translation>Page de téléchargement</translation>
    </message>
    <message>
        <source>Verifying update…</source>
        <translation>Vérification de la mise à jour…</translation>
    </message>
    <message>
        <source>%1 downloaded. Quit to install without reopening, or restart to update now.</source>
        <translation>%1 téléchargée. Quittez pour l’installer sans rouvrir, ou redémarrez pour mettre à jour maintenant.</translation>
    </message>
    <message>
        <source>Restart to update</source>
        <translation>Redémarrer pour mettre à jour</translation>
    </message>
    <message>
        <source>Preparing update. You can continue using this window…</source>
        <translation>Préparation de la mise à jour. Vous pouvez continuer à utiliser cette fenêtre…</translation>
    </message>
    <message>
        <source>Installing update…</source>
        <translation>Installation de la mise à jour…</translation>
    </message>
    <message>
        <source>Updated to Orvex %1.</source>
        <translation>Mise à jour vers Orvex %1 effectuée.</translation>
    </message>
    <message>
        <source>Update cancelled. The downloaded portion is kept for your next attempt.</source>
        <translation>Mise à jour annulée. La partie déjà téléchargée est conservée pour la prochaine tentative.</translation>
    </message>
    <message>
        <source>Resume update</source>
        <translation>Reprendre</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Réessayer</translation>
    </message>
    <message>
        <source>Update history</source>
        <translation>Historique</translation>
    </message>
    <message>
        <source>Download source</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>Applies to the next check or download. Downloaded packages are reused.</source>
        <translation>S’applique à la prochaine recherche ou au prochain téléchargement. Les paquets déjà téléchargés sont réutilisés.</translation>
    </message>
    <message>
        <source>Automatically check for and download updates</source>
        <translation>Rechercher et télécharger automatiquement les mises à jour</translation>
    </message>
    <message>
        <source>Show Update in the title bar when a new version is available</source>
        <translation>Afficher «&#xa0;Mettre à jour&#xa0;» dans la barre de titre si nouvelle version</translation>
    </message>
    <message>
        <source>Downloading update… %1</source>
        <translation>Téléchargement de la mise à jour… %1</translation>
    </message>
    <message>
        <source>Another open copy of Orvex is already working on this update. Install it from there, or quit that copy and retry here.</source>
        <translation>Une autre copie ouverte d’Orvex traite déjà cette mise à jour. Installez-la depuis cette copie, ou quittez-la et réessayez ici.</translation>
    </message>
    <message>
        <source>Another copy of Orvex is still open. Quit it, then choose Retry to install the update.</source>
        <translation>Une autre copie d’Orvex est encore ouverte. Quittez-la, puis choisissez Réessayer pour installer la mise à jour.</translation>
    </message>
    <message>
        <source>The download server sent the update in a form that cannot be checked. Retry later or download it manually.</source>
        <translation>Le serveur de téléchargement a envoyé la mise à jour sous une forme impossible à vérifier. Réessayez plus tard ou téléchargez-la manuellement.</translation>
    </message>
    <message>
        <source>This update cannot be installed: its build number is not higher than that of the installed copy. Wait for a corrected release or download it manually.</source>
        <translation>Cette mise à jour ne peut pas être installée : son numéro de build n’est pas supérieur à celui de la copie installée. Attendez une version corrigée ou téléchargez-la manuellement.</translation>
    </message>
    <message>
        <source>This copy cannot update itself: its application folder can be written by other users. Remove their write access to that folder, or update Orvex manually.</source>
        <translation>Cette copie ne peut pas se mettre à jour : son dossier d’applications est accessible en écriture à d’autres utilisateurs. Retirez-leur l’accès en écriture à ce dossier, ou mettez Orvex à jour manuellement.</translation>
    </message>
    <message>
        <source>The update server redirected to an insecure (http) address, so nothing was downloaded. Try again later or download the update manually.</source>
        <translation>Le serveur de mise à jour a redirigé vers une adresse non sécurisée (http) ; rien n’a donc été téléchargé. Réessayez plus tard ou téléchargez la mise à jour manuellement.</translation>
    </message>
    <message>
        <source>The server answered with error %1. Retry later or download the update manually.</source>
        <translation>Le serveur a répondu avec l’erreur %1. Réessayez plus tard ou téléchargez la mise à jour manuellement.</translation>
    </message>
    <message>
        <source>The server cannot be reached. Check the internet connection, then retry.</source>
        <translation>Le serveur est injoignable. Vérifiez la connexion Internet, puis réessayez.</translation>
    </message>
    <message>
        <source>The release information from the update server is unreadable. Retry later or download the update manually.</source>
        <translation>Les informations de version du serveur de mises à jour sont illisibles. Réessayez plus tard ou téléchargez la mise à jour manuellement.</translation>
    </message>
    <message>
        <source>Orvex %1 is held back because its install was rolled back. Choose Check for updates to install it anyway.</source>
        <translation>Orvex %1 est mis de côté car son installation a été annulée. Choisissez «&#xa0;Rechercher des mises à jour&#xa0;» pour l’installer quand même.</translation>
    </message>
    <message>
        <source>The update server did not answer in time. Retry later or download the update manually.</source>
        <translation>Le serveur de mise à jour n’a pas répondu à temps. Réessayez plus tard ou téléchargez la mise à jour manuellement.</translation>
    </message>
    <message>
        <source>The update server&apos;s certificate is not trusted by this system, so nothing was downloaded. Retry later or download the update manually.</source>
        <translation>Le certificat du serveur de mise à jour n’est pas reconnu par ce système ; rien n’a donc été téléchargé. Réessayez plus tard ou téléchargez la mise à jour manuellement.</translation>
    </message>
    <message>
        <source>The update server&apos;s answer is not release information (a network sign-in page, perhaps). Sign in to the network if needed, then retry.</source>
        <translation>La réponse du serveur de mise à jour n’est pas une information de version (peut-être une page de connexion au réseau). Connectez-vous au réseau si nécessaire, puis réessayez.</translation>
    </message>
    <message>
        <source>Another Orvex window is already installing %1. It installs when every Orvex window is closed.</source>
        <translation>Une autre fenêtre d’Orvex installe déjà %1. L’installation aura lieu une fois toutes les fenêtres d’Orvex fermées.</translation>
    </message>
</context>
<context>
    <name>VideoPlayerWidget</name>
    <message>
        <source>Playback speed</source>
        <translation>Vitesse de lecture</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>Previous · Left</source>
        <translation>Précédent · Flèche gauche</translation>
    </message>
    <message>
        <source>Next · Right</source>
        <translation>Suivant · Flèche droite</translation>
    </message>
    <message>
        <source>Seek · Shift + Left / Right: 5 seconds</source>
        <translation>Se déplacer · Maj + Flèche gauche / droite : 5 secondes</translation>
    </message>
    <message>
        <source>Cannot play this video. The file may be damaged or its codec is unsupported.</source>
        <translation>Impossible de lire cette vidéo. Le fichier est peut-être endommagé ou son codec n’est pas pris en charge.</translation>
    </message>
    <message>
        <source>Pause · Space</source>
        <translation>Pause · Espace</translation>
    </message>
    <message>
        <source>Play / replay · Space</source>
        <translation>Lire / relire · Espace</translation>
    </message>
    <message>
        <source>Mute / unmute · M</source>
        <translation>Couper / rétablir le son · M</translation>
    </message>
    <message>
        <source>Exit fullscreen · Esc</source>
        <translation>Quitter le plein écran · Échap</translation>
    </message>
    <message>
        <source>Fullscreen · F11 / double-click</source>
        <translation>Plein écran · F11 / double-clic</translation>
    </message>
    <message>
        <source>The file is empty</source>
        <translation>Le fichier est vide</translation>
    </message>
    <message>
        <source>This file has no picture (audio only)</source>
        <translation>Ce fichier n’a pas d’image (audio seulement)</translation>
    </message>
</context>
<context>
    <name>ViewerWelcomePage</name>
    <message>
        <source>Drop images, videos or a folder here to start browsing</source>
        <translation>Déposez ici des images, des vidéos ou un dossier pour commencer à parcourir</translation>
    </message>
    <message>
        <source>Open file or folder</source>
        <translation>Ouvrir un fichier ou un dossier</translation>
    </message>
</context>
</TS>
