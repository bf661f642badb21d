<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>NameTools</name>
    <message>
        <source>Les caractères ? &lt; &gt; | ne peuvent pas figurer dans un nom de fichier.</source>
        <translation>The characters ? &lt; &gt; | cannot be part of a file name.</translation>
    </message>
    <message>
        <source>Ce nom est trop long : un nom de fichier compte au plus 255 octets.</source>
        <translation>This name is too long: a file name holds 255 bytes at most.</translation>
    </message>
</context>
<context>
    <name>TBatchFrame</name>
    <message>
        <source>Travail en cours...
ESC pour abandonner</source>
        <translation>Work in progress...
ESC to cancel</translation>
    </message>
    <message>
        <source>Abandonner le travail en cours ?...</source>
        <translation>Cancel the work in progress?...</translation>
    </message>
</context>
<context>
    <name>TContextHelp</name>
    <message>
        <source>Qu&apos;est-ce que c&apos;est ?</source>
        <translation>What&apos;s this?</translation>
    </message>
</context>
<context>
    <name>TFileOpsRun</name>
    <message>
        <source>Enregistrer le résultat de recherche affiché</source>
        <translation>Save the search result shown</translation>
    </message>
    <message>
        <source>Copier les fichiers sélectionnés vers...</source>
        <translation>Copy the selected files to...</translation>
    </message>
    <message>
        <source>Déplacer les fichiers sélectionnés vers</source>
        <translation>Move the selected files to</translation>
    </message>
    <message>
        <source>Renommer les fichiers sélectionnés</source>
        <translation>Rename the selected files</translation>
    </message>
    <message>
        <source>Supprimer les fichiers sélectionnés</source>
        <translation>Delete the selected files</translation>
    </message>
    <message>
        <source>Exécuter ou ouvrir avec le fichier sélectionné</source>
        <translation>Run or open the selected file with...</translation>
    </message>
    <message>
        <source>Afficher l&apos;image sélectionnée ( double clic sur son nom )</source>
        <translation>Show the selected image ( double click on its name )</translation>
    </message>
    <message>
        <source>Utilise toujours un préfixe lorsqu&apos;il y a plusieurs fichiers à renommer</source>
        <translation>Always uses a prefix when there are several files to rename</translation>
    </message>
    <message>
        <source>Les fichiers supprimés sont toujours mis dans la corbeille</source>
        <translation>Deleted files always go to the trash</translation>
    </message>
    <message>
        <source>Copier dans le dossier...</source>
        <translation>Copy to the folder...</translation>
    </message>
    <message>
        <source>Confirmez la suppression des &quot; §0 &quot; fichiers sélectionnés</source>
        <translation>Confirm the deletion of the &quot; §0 &quot; selected files</translation>
    </message>
    <message>
        <source>( Les fichiers supprimés sont mis dans la corbeille )</source>
        <translation>( Deleted files go to the trash )</translation>
    </message>
    <message>
        <source>§0 fichier(s) n&apos;ont pas pu être copiés :</source>
        <translation>§0 file(s) could not be copied:</translation>
    </message>
    <message>
        <source>§0 fichier(s) n&apos;ont pas pu être déplacés (ils restent dans la liste) :</source>
        <translation>§0 file(s) could not be moved (they stay in the list):</translation>
    </message>
    <message>
        <source>§0 fichier(s) n&apos;ont pas pu être mis dans la corbeille (ils restent dans la liste) :</source>
        <translation>§0 file(s) could not be put in the trash (they stay in the list):</translation>
    </message>
    <message>
        <source>illisible ou verrouillé</source>
        <translation>unreadable or locked</translation>
    </message>
    <message>
        <source>droits insuffisants</source>
        <translation>insufficient rights</translation>
    </message>
    <message>
        <source>disque plein</source>
        <translation>disk full</translation>
    </message>
    <message>
        <source>erreur d&apos;écriture</source>
        <translation>write error</translation>
    </message>
    <message>
        <source>Déplacer dans le dossier...</source>
        <translation>Move to the folder...</translation>
    </message>
    <message>
        <source>§0 fichier(s) copié(s)</source>
        <translation>§0 file(s) copied</translation>
    </message>
    <message>
        <source>§0 fichier(s) déplacé(s)</source>
        <translation>§0 file(s) moved</translation>
    </message>
    <message>
        <source>§0 fichier(s) mis dans la corbeille</source>
        <translation>§0 file(s) sent to the trash</translation>
    </message>
    <message>
        <source>refusé par la corbeille</source>
        <translation>refused by the trash</translation>
    </message>
    <message>
        <source>Si le fichier ne peut pas être exécuté propose la boîte &quot;Ouvrir avec&quot;...</source>
        <translation>When the file cannot be run, offers the &quot;Open with&quot; box...</translation>
    </message>
    <message>
        <source>Affiche l&apos;image sélectionnée plein écran</source>
        <translation>Shows the selected image full screen</translation>
    </message>
    <message>
        <source>Le dossier choisi dans l&apos;arborescence n&apos;accepte pas de modifications : ce menu propose seulement de copier les fichiers. Les touches Suppr, CTRL + D et CTRL + N agissent quand même sur les fichiers sélectionnés</source>
        <translation>The folder chosen in the tree does not accept changes: this menu only offers to copy the files. The keys Del, CTRL + D and CTRL + N still act on the selected files</translation>
    </message>
    <message>
        <source>Le dossier choisi dans l&apos;arborescence est protégé : ce menu ne propose ni de déplacer ni de supprimer les fichiers. Les touches Suppr et CTRL + D agissent quand même sur les fichiers sélectionnés</source>
        <translation>The folder chosen in the tree is protected: this menu offers neither to move nor to delete the files. The keys Del and CTRL + D still act on the selected files</translation>
    </message>
    <message>
        <source>Confirmez la suppression du fichier sélectionné</source>
        <translation>Confirm the deletion of the selected file</translation>
    </message>
</context>
<context>
    <name>TFolderPathEdit</name>
    <message>
        <source>Chemin d&apos;un dossier ( CTRL + L )</source>
        <translation>Path of a folder ( CTRL + L )</translation>
    </message>
    <message>
        <source>Tapez ou collez le chemin d&apos;un dossier puis Entrée : l&apos;arborescence le sélectionne</source>
        <translation>Type or paste the path of a folder, then Enter: the tree selects it</translation>
    </message>
    <message>
        <source>Le dossier &quot; §0 &quot; n&apos;existe pas</source>
        <translation>The folder &quot; §0 &quot; does not exist</translation>
    </message>
</context>
<context>
    <name>TFrm_CreaDos</name>
    <message>
        <source> Créer un nouveau dossier...</source>
        <translation> Create a new folder...</translation>
    </message>
    <message>
        <source>Dossier en cours</source>
        <translation>Current folder</translation>
    </message>
    <message>
        <source>Nom du nouveau dossier</source>
        <translation>Name of the new folder</translation>
    </message>
    <message>
        <source>Créer un sous-dossier de celui sélectionné</source>
        <translation>Create a subfolder of the selected one</translation>
    </message>
    <message>
        <source>Créer un dossier de même niveau que celui sélectionné</source>
        <translation>Create a folder beside the selected one</translation>
    </message>
    <message>
        <source>Sélectionner le dossier créé ( en quittant cet expert )</source>
        <translation>Select the new folder ( when leaving this dialog )</translation>
    </message>
    <message>
        <source>Créer le dossier ( F12 )</source>
        <translation>Create the folder ( F12 )</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Quitter sans créer de dossier ( ESC )</source>
        <translation>Leave without creating a folder ( ESC )</translation>
    </message>
    <message>
        <source>Abandonner</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Nom de fichier ou de dossier non valide...</source>
        <translation>Invalid file or folder name...</translation>
    </message>
    <message>
        <source>§0
Ce dossier existe déjà...</source>
        <translation>§0
This folder already exists...</translation>
    </message>
    <message>
        <source>Saisir le nom du dossier à créer ( F12 pour valider )</source>
        <translation>Type the name of the folder to create ( F12 to confirm )</translation>
    </message>
</context>
<context>
    <name>TFrm_Dlg</name>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Clic ou pressez une touche pour continuer...</source>
        <translation>Click or press a key to continue...</translation>
    </message>
    <message>
        <source>Confirmation...</source>
        <translation>Confirmation...</translation>
    </message>
    <message>
        <source>Une touche pour continuer...</source>
        <translation>Press a key to continue...</translation>
    </message>
    <message>
        <source>Merci de votre patience...</source>
        <translation>Thank you for your patience...</translation>
    </message>
    <message>
        <source>&amp;Oui</source>
        <translation>&amp;Yes</translation>
    </message>
    <message>
        <source>&amp;Non</source>
        <translation>&amp;No</translation>
    </message>
</context>
<context>
    <name>TFrm_ExFind</name>
    <message>
        <source> Historiques...</source>
        <translation> Histories...</translation>
    </message>
    <message>
        <source>Recherches antérieures enregistrées...</source>
        <translation>Saved earlier searches...</translation>
    </message>
    <message>
        <source>Lorsqu&apos;ils sont chargés ces historiques sont contrôlés et épurés des fichiers non trouvés...</source>
        <translation>When they are loaded these histories are checked and cleared of the files no longer found...</translation>
    </message>
    <message>
        <source>Liste des historiques de recherche. Double clic sur un historique pour quitter en le sélectionnant</source>
        <translation>List of the search histories. Double click a history to leave with it selected</translation>
    </message>
    <message>
        <source>Supprimer l&apos;historique de recherche sélectionné ( Suppr )</source>
        <translation>Delete the selected search history ( Del )</translation>
    </message>
    <message>
        <source>Supprimer</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Quitter en validant l&apos;historique sélectionné ( idem double clic sur un historique )</source>
        <translation>Leave with the selected history ( same as a double click on a history )</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Quitter sans rien faire ( ESC )</source>
        <translation>Leave without doing anything ( ESC )</translation>
    </message>
    <message>
        <source>Abandonner</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source> Nom</source>
        <translation> Name</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Confirmez la suppression de l&apos;historique de recherche</source>
        <translation>Confirm the deletion of the search history</translation>
    </message>
</context>
<context>
    <name>TFrm_FSPreview</name>
    <message>
        <source> Prévisualisation de l&apos;image...</source>
        <translation> Image preview...</translation>
    </message>
    <message>
        <source>Une touche ou ESC pour quitter</source>
        <translation>Any key or ESC to leave</translation>
    </message>
    <message>
        <source>Fermer</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Zoom utilisateur ( molette souris )</source>
        <translation>User zoom ( mouse wheel )</translation>
    </message>
    <message>
        <source>Taille d&apos;impression théorique</source>
        <translation>Theoretical print size</translation>
    </message>
    <message>
        <source>Taille réelle de l&apos;image ( zoom 100 % )</source>
        <translation>Actual size of the image ( zoom 100 % )</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>Zoom de l&apos;image</source>
        <translation>Zoom of the image</translation>
    </message>
    <message>
        <source> %</source>
        <translation> %</translation>
    </message>
    <message>
        <source>Tailles à l&apos;écran
( affichage )</source>
        <translation>Sizes on the screen
( display )</translation>
    </message>
    <message>
        <source>§0  x  §1 pixels</source>
        <translation>§0  x  §1 pixels</translation>
    </message>
    <message>
        <source>§0  x  §1 cm</source>
        <translation>§0  x  §1 cm</translation>
    </message>
    <message>
        <source>Cette image ne peut pas être lue.</source>
        <translation>This image cannot be read.</translation>
    </message>
    <message>
        <source>Zoom au mieux ( double clic )</source>
        <translation>Best fit ( double click )</translation>
    </message>
</context>
<context>
    <name>TFrm_Help</name>
    <message>
        <source>Précédent</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Page précédente ( ALT + Gauche )</source>
        <translation>Previous page ( ALT + Left )</translation>
    </message>
    <message>
        <source>Suivant</source>
        <translation>Forward</translation>
    </message>
    <message>
        <source>Page suivante ( ALT + Droite )</source>
        <translation>Next page ( ALT + Right )</translation>
    </message>
    <message>
        <source>Sommaire</source>
        <translation>Contents</translation>
    </message>
    <message>
        <source>Retour au sommaire du manuel</source>
        <translation>Back to the contents of the manual</translation>
    </message>
    <message>
        <source>Rechercher dans la page</source>
        <translation>Find in page</translation>
    </message>
    <message>
        <source>Texte à rechercher dans la page ( CTRL + F ; Entrée ou F3 : suivant, MAJ + F3 : précédent )</source>
        <translation>Text to find in the page ( CTRL + F; Enter or F3: next, SHIFT + F3: previous )</translation>
    </message>
    <message>
        <source>Occurrence précédente ( MAJ + F3 )</source>
        <translation>Previous match ( SHIFT + F3 )</translation>
    </message>
    <message>
        <source>Occurrence suivante ( F3 )</source>
        <translation>Next match ( F3 )</translation>
    </message>
    <message>
        <source>Texte introuvable</source>
        <translation>Text not found</translation>
    </message>
    <message>
        <source>Le manuel d&apos;aide du programme est introuvable :
§0</source>
        <translation>The user manual cannot be found:
§0</translation>
    </message>
    <message>
        <source>Manuel d&apos;aide</source>
        <translation>User manual</translation>
    </message>
</context>
<context>
    <name>TFrm_HistoDirs</name>
    <message>
        <source> Historique des dossiers de travail...</source>
        <translation> History of the working folders...</translation>
    </message>
    <message>
        <source>Quitter en validant le dossier sélectionné ( F12 )</source>
        <translation>Leave with the selected folder ( F12 )</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Quitter sans rien faire ( ESC )</source>
        <translation>Leave without doing anything ( ESC )</translation>
    </message>
    <message>
        <source>Abandonner</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Double clic sur un dossier pour quitter l&apos;historique en validant ce dossier</source>
        <translation>Double click a folder to leave the history with that folder</translation>
    </message>
    <message>
        <source>Désolé...
L&apos;historique des dossiers est vide</source>
        <translation>Sorry...
The folder history is empty</translation>
    </message>
</context>
<context>
    <name>TFrm_MainFind</name>
    <message>
        <source>Vosk Find</source>
        <translation>Vosk Find</translation>
    </message>
    <message>
        <source>Critères de recherche</source>
        <translation>Search criteria</translation>
    </message>
    <message>
        <source>Si vous souhaitez définir plusieurs critères, les séparer par un point virgule...</source>
        <translation>To give several masks, separate them with a semicolon...</translation>
    </message>
    <message>
        <source>Date de création des fichiers</source>
        <translation>Creation date of the files</translation>
    </message>
    <message>
        <source>Date de modification des fichiers</source>
        <translation>Modification date of the files</translation>
    </message>
    <message>
        <source>Ne peut être activé que si vous définissez un poids différent de 0</source>
        <translation>Can only be enabled when you enter a size other than 0</translation>
    </message>
    <message>
        <source>Poids minimum</source>
        <translation>Minimum size</translation>
    </message>
    <message>
        <source>Fichiers contenant</source>
        <translation>Files containing</translation>
    </message>
    <message>
        <source>La recherche ne tient pas compte de la casse. Attention, cette option peut ralentir énormément la recherche...</source>
        <translation>The search ignores letter case. Note: this option can slow the search down a lot...</translation>
    </message>
    <message>
        <source>Vider le champ de recherche sur le contenu</source>
        <translation>Clear the content search field</translation>
    </message>
    <message>
        <source>Dossier de recherche...</source>
        <translation>Search folder...</translation>
    </message>
    <message>
        <source>Inclure les sous-dossiers</source>
        <translation>Include subfolders</translation>
    </message>
    <message>
        <source>Historique</source>
        <translation>History</translation>
    </message>
    <message>
        <source>Historique des dossiers à partir desquels des recherches ont été effectuées...</source>
        <translation>History of the folders searches were started from...</translation>
    </message>
    <message>
        <source>Liste des dossiers et lecteurs accessibles</source>
        <translation>List of the accessible folders and drives</translation>
    </message>
    <message>
        <source>Rechercher</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>Lancer la recherche ( F5 )</source>
        <translation>Start the search ( F5 )</translation>
    </message>
    <message>
        <source>Ouvrir tous les dossiers de la liste des fichiers trouvés ( CTRL + O )</source>
        <translation>Open all folders of the list of found files ( CTRL + O )</translation>
    </message>
    <message>
        <source>Fermer tous les dossiers de la liste des fichiers trouvés ( CTRL + F )</source>
        <translation>Close all folders of the list of found files ( CTRL + F )</translation>
    </message>
    <message>
        <source>Sélectionner tous les fichiers de la liste ( CTRL + A )</source>
        <translation>Select all files of the list ( CTRL + A )</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>Quitter</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Quitter Vosk Find ( ESC )</source>
        <translation>Exit Vosk Find ( ESC )</translation>
    </message>
    <message>
        <source>&amp;Outils</source>
        <translation>&amp;Tools</translation>
    </message>
    <message>
        <source>&amp;Historiques</source>
        <translation>&amp;Histories</translation>
    </message>
    <message>
        <source>Langue du programme</source>
        <translation>Program language</translation>
    </message>
    <message>
        <source>&amp;Configuration</source>
        <translation>&amp;Configuration</translation>
    </message>
    <message>
        <source>Copier les fichiers sélectionnés vers...</source>
        <translation>Copy the selected files to...</translation>
    </message>
    <message>
        <source>Ctrl+K</source>
        <translation>Ctrl+K</translation>
    </message>
    <message>
        <source>Déplacer les fichiers sélectionnés vers...</source>
        <translation>Move the selected files to...</translation>
    </message>
    <message>
        <source>Ctrl+D</source>
        <translation>Ctrl+D</translation>
    </message>
    <message>
        <source>Renommer les fichiers sélectionnés</source>
        <translation>Rename the selected files</translation>
    </message>
    <message>
        <source>Ctrl+N</source>
        <translation>Ctrl+N</translation>
    </message>
    <message>
        <source>Supprimer les fichiers sélectionnés</source>
        <translation>Delete the selected files</translation>
    </message>
    <message>
        <source>Ctrl+Del</source>
        <translation>Ctrl+Del</translation>
    </message>
    <message>
        <source>Exécuter ou ouvrir avec le fichier sélectionné</source>
        <translation>Run or open the selected file with...</translation>
    </message>
    <message>
        <source>Ctrl+E</source>
        <translation>Ctrl+E</translation>
    </message>
    <message>
        <source>Afficher l&apos;image sélectionnée ( double clic sur son nom )</source>
        <translation>Show the selected image ( double click on its name )</translation>
    </message>
    <message>
        <source>Historique des derniers dossiers de recherche</source>
        <translation>History of the last search folders</translation>
    </message>
    <message>
        <source>Afficher le résultat de la recherche précédente</source>
        <translation>Show the result of the previous search</translation>
    </message>
    <message>
        <source>Enregistrer le résultat de recherche affiché</source>
        <translation>Save the search result shown</translation>
    </message>
    <message>
        <source>Ctrl+S</source>
        <translation>Ctrl+S</translation>
    </message>
    <message>
        <source>Afficher un résultat de recherche enregistré</source>
        <translation>Show a saved search result</translation>
    </message>
    <message>
        <source>Ctrl+H</source>
        <translation>Ctrl+H</translation>
    </message>
    <message>
        <source>Français</source>
        <translation>French</translation>
    </message>
    <message>
        <source>Anglais</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Manuel d&apos;aide du programme</source>
        <translation>User manual</translation>
    </message>
    <message>
        <source>Afficher les bulles d&apos;information</source>
        <translation>Show tooltips</translation>
    </message>
    <message>
        <source>Fichiers trouvés</source>
        <translation>Files found</translation>
    </message>
    <message>
        <source>Clic sur l&apos;icône pour Afficher / Réduire Vosk Find</source>
        <translation>Click the icon to Show / Minimise Vosk Find</translation>
    </message>
    <message>
        <source>Vosk Find : outil de recherche de fichiers</source>
        <translation>Vosk Find: a file search tool</translation>
    </message>
    <message>
        <source>Fermer le programme de recherche ?</source>
        <translation>Close the search program?</translation>
    </message>
    <message>
        <source>Afficher le raccourci de Vosk Find sur le bureau</source>
        <translation>Show the Vosk Find shortcut on the desktop</translation>
    </message>
    <message>
        <source>Poids des fichiers ( Ko )</source>
        <translation>File size ( KB )</translation>
    </message>
    <message>
        <source>Poids maximum</source>
        <translation>Maximum size</translation>
    </message>
    <message>
        <source>Ne peut être coché que si vous saisissez un texte à rechercher ( Attention, cette option ralentit la recherche )</source>
        <translation>Can only be checked when you type a text to search for ( Note: this option slows the search down )</translation>
    </message>
    <message>
        <source>Lorsque coché la recherche est étendue aux sous-dossiers du dossier de recherche</source>
        <translation>When checked the search also covers the subfolders of the search folder</translation>
    </message>
    <message>
        <source>Désélectionner tous les fichiers de la liste ( CTRL + R )</source>
        <translation>Deselect all files of the list ( CTRL + R )</translation>
    </message>
    <message>
        <source>Aussi dans les documents (PDF, OpenDocument, Office)</source>
        <translation>Also inside documents (PDF, OpenDocument, Office)</translation>
    </message>
    <message>
        <source>Cherche le texte dans le texte des documents PDF, OpenDocument et Office plutôt que dans leurs octets</source>
        <translation>Looks for the text in the text of PDF, OpenDocument and Office documents rather than in their bytes</translation>
    </message>
    <message>
        <source>Ignorer accents et majuscules</source>
        <translation>Ignore accents and case</translation>
    </message>
    <message>
        <source>Le texte et les noms de fichiers sont comparés sans tenir compte des accents ni des majuscules</source>
        <translation>The text and the file names are compared regardless of accents and case</translation>
    </message>
    <message>
        <source>Afficher les fichiers trouvés en vignettes ou en liste ( CTRL + T )</source>
        <translation>Show the files found as thumbnails or as a list ( CTRL + T )</translation>
    </message>
    <message>
        <source>Afficher les fichiers trouvés en vignettes</source>
        <translation>Show the files found as thumbnails</translation>
    </message>
    <message>
        <source>Ctrl+T</source>
        <translation>Ctrl+T</translation>
    </message>
    <message>
        <source>Texte que les fichiers trouvés doivent contenir</source>
        <translation>Text the found files must contain</translation>
    </message>
</context>
<context>
    <name>TFrm_New</name>
    <message>
        <source>Nom</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Valider le nom saisi ( F12 )</source>
        <translation>Confirm the name typed ( F12 )</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Quitter sans rien faire ( ESC )</source>
        <translation>Leave without doing anything ( ESC )</translation>
    </message>
    <message>
        <source>Abandonner</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TFrm_OpenWith</name>
    <message>
        <source>Ouvrir avec...</source>
        <translation>Open with...</translation>
    </message>
    <message>
        <source>Ou parcourir pour choisir un programme :</source>
        <translation>Or browse to choose a program:</translation>
    </message>
    <message>
        <source>/chemin/du/programme</source>
        <translation>/path/to/program</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Abandonner</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Choisissez le programme qui doit ouvrir le fichier &quot; §0 &quot;</source>
        <translation>Choose the program that should open the file &quot; §0 &quot;</translation>
    </message>
    <message>
        <source>Tapez le nom ou le chemin d&apos;un programme (complété en cours de frappe)</source>
        <translation>Type the name or the path of a program (completed while typing)</translation>
    </message>
    <message>
        <source>Applications recommandées</source>
        <translation>Recommended applications</translation>
    </message>
    <message>
        <source>Autres applications</source>
        <translation>Other applications</translation>
    </message>
    <message>
        <source>Choisissez une application de la liste ou un programme.</source>
        <translation>Choose an application from the list, or a program.</translation>
    </message>
    <message>
        <source>Le programme &quot; §0 &quot; est introuvable ou n&apos;est pas exécutable.</source>
        <translation>The program &quot; §0 &quot; cannot be found or is not executable.</translation>
    </message>
    <message>
        <source>Impossible de démarrer le programme choisi pour &quot; §0 &quot;.</source>
        <translation>The program chosen for &quot; §0 &quot; could not be started.</translation>
    </message>
</context>
<context>
    <name>TFrm_QueFaire</name>
    <message>
        <source>  Confirmation...</source>
        <translation>  Confirmation...</translation>
    </message>
    <message>
        <source>Le fichier &quot; §0 &quot; 
existe déjà dans le dossier de destination...</source>
        <translation>The file &quot; §0 &quot; 
already exists in the destination folder...</translation>
    </message>
    <message>
        <source>Que souhaitez-vous faire ?</source>
        <translation>What do you want to do?</translation>
    </message>
    <message>
        <source>Créer une copie de...</source>
        <translation>Create a copy of...</translation>
    </message>
    <message>
        <source>Remplacer</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>Sauter ce fichier</source>
        <translation>Skip this file</translation>
    </message>
    <message>
        <source>Appliquer ce choix à tous les fichiers suivants</source>
        <translation>Apply this choice to all the following files</translation>
    </message>
    <message>
        <source>Abandonner</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Le fichier &quot; §0 &quot; <byte value="xd"/>existe déjà dans le dossier de destination...</source>
        <translation>The file &quot; §0 &quot; <byte value="xd"/>already exists in the destination folder...</translation>
    </message>
    <message>
        <source>Mettre le fichier existant à la corbeille et le remplacer par le nouveau fichier</source>
        <translation>Put the existing file in the trash and replace it with the new file</translation>
    </message>
    <message>
        <source>Ne rien faire. Ce fichier ne sera ni copié ni déplacé vers le dossier de destination</source>
        <translation>Do nothing. This file will be neither copied nor moved to the destination folder</translation>
    </message>
    <message>
        <source>Abandonner tous les enregistrements restant à effectuer ( ESC )</source>
        <translation>Cancel all the remaining files ( ESC )</translation>
    </message>
    <message>
        <source>Si vous cochez cette option le programme ne vous posera plus de question et appliquera automatiquement le même choix au prochain conflit rencontré</source>
        <translation>When you check this option the program asks no more questions and applies the same choice to the next conflicts automatically</translation>
    </message>
    <message>
        <source>Garde les deux fichiers : le nouveau fichier est renommé automatiquement en ajoutant &quot;§0&quot; à son nom ( &quot; §1 &quot; )</source>
        <translation>Keeps both files: the new file is renamed automatically by adding &quot;§0&quot; to its name ( &quot; §1 &quot; )</translation>
    </message>
    <message>
        <source>Fichier existant :</source>
        <translation>Existing file:</translation>
    </message>
    <message>
        <source>Nouveau fichier :</source>
        <translation>New file:</translation>
    </message>
    <message>
        <source>§0 Ko</source>
        <translation>§0 KB</translation>
    </message>
    <message>
        <source>modifié le §0</source>
        <translation>modified on §0</translation>
    </message>
</context>
<context>
    <name>TFrm_Rename</name>
    <message>
        <source>Renommer des fichiers...</source>
        <translation>Rename files...</translation>
    </message>
    <message>
        <source>Nouveau nom (sans extension)</source>
        <translation>New name (without extension)</translation>
    </message>
    <message>
        <source>Saisissez un nom ou cliquez sur un préfixe dans la liste</source>
        <translation>Type a name or click a prefix in the list</translation>
    </message>
    <message>
        <source>Ce nom est le préfixe à utiliser pour nommer le fichier</source>
        <translation>This name is the prefix to use to name the file</translation>
    </message>
    <message>
        <source>  Liste des préfixes existants</source>
        <translation>  List of the existing prefixes</translation>
    </message>
    <message>
        <source>Double cliquer sur un préfixe pour le copier dans le champ de saisie du nom...</source>
        <translation>Double click a prefix to copy it into the name field...</translation>
    </message>
    <message>
        <source>Supprimer le préfixe sélectionné dans la liste</source>
        <translation>Delete the prefix selected in the list</translation>
    </message>
    <message>
        <source>Supprimer le préfixe sélectionné dans la liste ( CTRL + SUPPR )</source>
        <translation>Delete the prefix selected in the list ( CTRL + DEL )</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Fermer l&apos;expert en validant le nom ou le préfixe saisi ( F12 )</source>
        <translation>Close the dialog with the name or prefix typed ( F12 )</translation>
    </message>
    <message>
        <source>Abandonner</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Quitter sans rien faire ( ESC )</source>
        <translation>Leave without doing anything ( ESC )</translation>
    </message>
    <message>
        <source> Recherche active sur le début du nom...</source>
        <translation> Type to find a prefix...</translation>
    </message>
    <message>
        <source>Indice</source>
        <translation>Index</translation>
    </message>
    <message>
        <source>Préfixe pour renommer les fichiers</source>
        <translation>Prefix to rename the files</translation>
    </message>
    <message>
        <source> #0 Préfixes</source>
        <translation> #0 Prefixes</translation>
    </message>
    <message>
        <source>Confirmez la suppression du préfixe
&quot; §0 &quot;</source>
        <translation>Confirm the deletion of the prefix
&quot; §0 &quot;</translation>
    </message>
    <message>
        <source>Un autre fichier porte déjà ce nom : cochez la case pour en faire un préfixe suivi d&apos;un numéro.</source>
        <translation>Another file already has this name: tick the box to make it a prefix followed by a number.</translation>
    </message>
    <message>
        <source>Il n&apos;y a pas de différence entre majuscules et minuscules</source>
        <translation>Upper and lower case make no difference</translation>
    </message>
    <message>
        <source> Renommer le fichier sélectionné...</source>
        <translation> Rename the selected file...</translation>
    </message>
</context>
<context>
    <name>TFrm_SelDate</name>
    <message>
        <source>Date de création...</source>
        <translation>Creation date...</translation>
    </message>
    <message>
        <source>Pas de recherche sur la date</source>
        <translation>No search on the date</translation>
    </message>
    <message>
        <source>Fichier créé avant le</source>
        <translation>File created before</translation>
    </message>
    <message>
        <source>Fichier créé après le</source>
        <translation>File created after</translation>
    </message>
    <message>
        <source>Quitter en validant les modifications effectuées ( F12 )</source>
        <translation>Close and keep the changes ( F12 )</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Quitter en abandonnant les modifications effectuées ( ESC )</source>
        <translation>Close and discard the changes ( ESC )</translation>
    </message>
    <message>
        <source>Abandonner</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Date de modification</source>
        <translation>Modification date</translation>
    </message>
    <message>
        <source>Fichier modifié avant le</source>
        <translation>File modified before</translation>
    </message>
    <message>
        <source>Fichier modifié après le</source>
        <translation>File modified after</translation>
    </message>
    <message>
        <source>%1 : %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>Date du critère</source>
        <translation>Date of the criterion</translation>
    </message>
</context>
<context>
    <name>TFrm_seldir</name>
    <message>
        <source>Sélectionner le dossier de destination</source>
        <translation>Select the destination folder</translation>
    </message>
    <message>
        <source>Historique des derniers dossiers de travail ( CTRL + H )</source>
        <translation>History of the last working folders ( CTRL + H )</translation>
    </message>
    <message>
        <source>Historique</source>
        <translation>History</translation>
    </message>
    <message>
        <source>Créer un nouveau dossier ( INS )</source>
        <translation>Create a new folder ( INS )</translation>
    </message>
    <message>
        <source>Nouveau dossier</source>
        <translation>New folder</translation>
    </message>
    <message>
        <source>Valider le dossier sélectionné ( F12 )</source>
        <translation>Confirm the selected folder ( F12 )</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Fermer l&apos;expert sans valider de dossier ( ESC )</source>
        <translation>Close the dialog without choosing a folder ( ESC )</translation>
    </message>
    <message>
        <source>Abandonner</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Sélectionner un dossier...</source>
        <translation>Select a folder...</translation>
    </message>
    <message>
        <source>Chargement de la liste des dossiers...</source>
        <translation>Loading the list of folders...</translation>
    </message>
</context>
<context>
    <name>TIndexRun</name>
    <message>
        <source>Oublier les dossiers indexés</source>
        <translation>Forget the indexed folders</translation>
    </message>
    <message>
        <source>indexé : la liste du dossier choisi est à jour en mémoire, la recherche suit la saisie du masque</source>
        <translation>indexed: the listing of the chosen folder is current in memory, the search follows the mask as you type</translation>
    </message>
    <message>
        <source>indexé</source>
        <translation>indexed</translation>
    </message>
    <message>
        <source>en cours</source>
        <translation>in progress</translation>
    </message>
    <message>
        <source>non indexé</source>
        <translation>not indexed</translation>
    </message>
</context>
<context>
    <name>TLanguageRun</name>
    <message>
        <source>Limite la recherche aux fichiers créés avant ou après une date choisie dans une fenêtre de dialogue.</source>
        <translation>Limits the search to files created before or after a date chosen in a dialog.</translation>
    </message>
    <message>
        <source>Limite la recherche aux fichiers modifiés avant ou après une date choisie dans une fenêtre de dialogue.</source>
        <translation>Limits the search to files modified before or after a date chosen in a dialog.</translation>
    </message>
    <message>
        <source>Ne garde que les fichiers qui contiennent le texte saisi, sans tenir compte de la casse. Cette recherche lit chaque fichier : elle est plus lente.</source>
        <translation>Keeps only the files that contain the text entered, ignoring letter case. This search reads every file: it is slower.</translation>
    </message>
    <message>
        <source>Texte que les fichiers trouvés doivent contenir.</source>
        <translation>Text the files found must contain.</translation>
    </message>
    <message>
        <source>Lorsque coché, la recherche parcourt aussi tous les sous-dossiers du dossier de recherche.</source>
        <translation>When checked, the search also walks every subfolder of the search folder.</translation>
    </message>
    <message>
        <source>Affiche les dossiers des recherches précédentes pour en choisir un.</source>
        <translation>Shows the folders of the previous searches to choose one of them.</translation>
    </message>
    <message>
        <source>Dossier de recherche : le dossier sélectionné ici est celui que la recherche parcourt.</source>
        <translation>Search folder: the folder selected here is the one the search walks.</translation>
    </message>
    <message>
        <source>Lance la recherche avec les critères affichés ( F5 ). ESC pendant la recherche propose de l&apos;abandonner.</source>
        <translation>Starts the search with the criteria shown ( F5 ). ESC during the search offers to cancel it.</translation>
    </message>
    <message>
        <source>Ouvre tous les dossiers de la liste ( CTRL + O ).</source>
        <translation>Opens all folders of the list ( CTRL + O ).</translation>
    </message>
    <message>
        <source>Ferme tous les dossiers de la liste ( CTRL + F ).</source>
        <translation>Closes all folders of the list ( CTRL + F ).</translation>
    </message>
    <message>
        <source>Sélectionne tous les fichiers de la liste ( CTRL + A ).</source>
        <translation>Selects all files of the list ( CTRL + A ).</translation>
    </message>
    <message>
        <source>Désélectionne tous les fichiers de la liste ( CTRL + R ).</source>
        <translation>Deselects all files of the list ( CTRL + R ).</translation>
    </message>
    <message>
        <source>Nombre de fichiers trouvés par la recherche en cours.</source>
        <translation>Number of files found by the running search.</translation>
    </message>
    <message>
        <source>Ferme Vosk Find ( ESC ).</source>
        <translation>Closes Vosk Find ( ESC ).</translation>
    </message>
    <message>
        <source>Vosk Find : outil de recherche de fichiers</source>
        <translation>Vosk Find: a file search tool</translation>
    </message>
    <message>
        <source>Limite la recherche aux fichiers dont le poids ne dépasse pas ( poids maximum ) ou atteint au moins ( poids minimum ) le nombre de kilo-octets saisi.</source>
        <translation>Limits the search to files whose size does not exceed ( maximum size ) or reaches at least ( minimum size ) the number of kilobytes entered.</translation>
    </message>
    <message>
        <source>Poids des fichiers en kilo-octets ( Ko ), de 0 à 9 999 999 999.</source>
        <translation>File size in kilobytes ( KB ), from 0 to 9 999 999 999.</translation>
    </message>
    <message>
        <source>Masques des noms de fichiers à rechercher, séparés par un point virgule ( par exemple *.jpg;*.png ). * remplace un nombre quelconque de caractères, ? un seul caractère. Un mot sans * , sans ? et sans point trouve les noms qui le contiennent. La liste garde les masques utilisés auparavant.</source>
        <translation>Masks of the file names to search for, separated by a semicolon ( for example *.jpg;*.png ). * stands for any number of characters, ? for exactly one. A word with no *, no ? and no dot finds the names that contain it. The list keeps the masks used before.</translation>
    </message>
    <message>
        <source>Liste des fichiers trouvés, groupés par dossier, avec leur poids et leurs dates. Clic droit : menu des opérations sur les fichiers sélectionnés ; double clic ou Entrée : affiche l&apos;image en plein écran ( pour un fichier qui n&apos;est pas une image, demande d&apos;abord s&apos;il faut l&apos;ouvrir ) ; une frappe au clavier cherche le nom.</source>
        <translation>List of the files found, grouped by folder, with their sizes and dates. Right click: menu of the operations on the selected files; double click or Enter: shows the image full screen ( for a file that is not an image, asks first whether to open it ); typing searches the name.</translation>
    </message>
    <message>
        <source>Lorsque coché, le texte est cherché dans le texte des documents PDF, OpenDocument et Office ( docx, xlsx, pptx ) plutôt que dans leurs octets. Le type d&apos;un fichier est reconnu à son contenu, pas à son extension.</source>
        <translation>When checked, the text is looked for in the text of PDF, OpenDocument and Office documents ( docx, xlsx, pptx ) rather than in their bytes. The kind of a file is told by its content, not by its extension.</translation>
    </message>
    <message>
        <source>Lorsque coché, le texte et les noms de fichiers sont comparés sans tenir compte des accents ni des majuscules : « ete » trouve « Été ». Les fichiers texte sont lus dans leur codage ( UTF-8, UTF-16 ou Windows-1252 ).</source>
        <translation>When checked, the text and the file names are compared regardless of accents and case: “ete” finds “Été”. Text files are read in their encoding ( UTF-8, UTF-16 or Windows-1252 ).</translation>
    </message>
    <message>
        <source>Montre les fichiers trouvés en vignettes ou en liste ( CTRL + T ).</source>
        <translation>Shows the files found as thumbnails or as a list ( CTRL + T ).</translation>
    </message>
    <message>
        <source>Vignettes des fichiers trouvés, groupées par dossier. CTRL + molette, + et - changent leur taille ; sur le titre d&apos;un dossier, + et - l&apos;ouvrent et le ferment ; clic droit : menu des opérations ; double clic : aperçu.</source>
        <translation>Thumbnails of the files found, grouped by folder. CTRL + wheel, + and - change their size; on a folder&apos;s heading, + and - open and fold it; right click: operations menu; double click: preview.</translation>
    </message>
</context>
<context>
    <name>TListRun</name>
    <message>
        <source>Cet historique de recherche est vide...
Les fichiers qui étaient référencés par cette liste
ont été déplacés ou supprimés...

( Historique automatiquement supprimé par le programme )</source>
        <translation>This search history is empty...
The files this list referred to
have been moved or deleted...

( History deleted automatically by the program )</translation>
    </message>
    <message>
        <source>Résultat de la recherche précédente</source>
        <translation>Result of the previous search</translation>
    </message>
    <message>
        <source>Enregistrer la liste des fichiers...</source>
        <translation>Save the list of files...</translation>
    </message>
    <message>
        <source>Fichiers trouvés</source>
        <translation>Files found</translation>
    </message>
    <message>
        <source>Cette liste de fichiers n&apos;a pas pu être lue...

§0</source>
        <translation>This list of files could not be read...

§0</translation>
    </message>
    <message>
        <source>La liste des fichiers n&apos;a pas pu être enregistrée...

§0</source>
        <translation>The list of files could not be saved...

§0</translation>
    </message>
    <message>
        <source>§0 fichier(s) dont le nom contient un saut de ligne ne figurent pas dans la liste enregistrée.</source>
        <translation>§0 file(s) whose name holds a line break are not in the saved list.</translation>
    </message>
    <message>
        <source>Chargement du résultat de l&apos;historique de recherche

Cette liste est automatiquement contrôlée
afin d&apos;en retirer les fichiers supprimés ou déplacés</source>
        <translation>Loading the search history result

This list is checked automatically
to remove the files deleted or moved</translation>
    </message>
    <message>
        <source>§0 ligne(s) de cette liste n&apos;ont pas pu être lues et ne sont pas affichées.
Le fichier de la liste est conservé tel quel.

§1</source>
        <translation>§0 line(s) of this list could not be read and are not shown.
The list file is kept as it is.

§1</translation>
    </message>
</context>
<context>
    <name>TLocateRun</name>
    <message>
        <source>Ouvrir le dossier contenant</source>
        <translation>Open the containing folder</translation>
    </message>
    <message>
        <source>Copier les chemins</source>
        <translation>Copy the paths</translation>
    </message>
    <message>
        <source>Le gestionnaire de fichiers montre les fichiers sélectionnés dans leur dossier</source>
        <translation>The file manager shows the selected files in their folder</translation>
    </message>
    <message>
        <source>Copie le chemin complet des fichiers sélectionnés, un par ligne</source>
        <translation>Copies the full path of the selected files, one per line</translation>
    </message>
    <message>
        <source>Impossible d&apos;ouvrir le dossier contenant le fichier</source>
        <translation>The folder containing the file could not be opened</translation>
    </message>
</context>
<context>
    <name>TMaskCombo</name>
    <message>
        <source>&amp;Remove item from history list</source>
        <translation>&amp;Remove item from history list</translation>
    </message>
</context>
<context>
    <name>TPreviewRun</name>
    <message>
        <source>Le fichier sélectionné n&apos;est pas une image...
Voulez-vous continuer et l&apos;ouvrir ?</source>
        <translation>The selected file is not an image...
Do you want to go on and open it?</translation>
    </message>
    <message>
        <source>Ce fichier n&apos;est pas accessible !
Il a été supprimé ou déplacé...</source>
        <translation>This file cannot be reached!
It has been deleted or moved...</translation>
    </message>
</context>
<context>
    <name>TRenameRun</name>
    <message>
        <source>§0 fichier(s) n&apos;ont pas pu être renommés (ils restent dans la liste) :</source>
        <translation>§0 file(s) could not be renamed (they stay in the list):</translation>
    </message>
    <message>
        <source>le nom &quot; §0 &quot; existe déjà</source>
        <translation>the name &quot; §0 &quot; already exists</translation>
    </message>
    <message>
        <source>illisible ou verrouillé</source>
        <translation>unreadable or locked</translation>
    </message>
    <message>
        <source>droits insuffisants</source>
        <translation>insufficient rights</translation>
    </message>
    <message>
        <source>refusé par le système</source>
        <translation>refused by the system</translation>
    </message>
    <message>
        <source>§0 fichier(s) renommé(s)</source>
        <translation>§0 file(s) renamed</translation>
    </message>
</context>
<context>
    <name>TResultsGrid</name>
    <message>
        <source>Aucun fichier ne correspond aux critères de recherche.</source>
        <translation>No file matches the search criteria.</translation>
    </message>
    <message>
        <source>Le dossier de départ ne peut pas être lu : aucun fichier n&apos;a été examiné.</source>
        <translation>The starting folder cannot be read: no file was examined.</translation>
    </message>
    <message>
        <source>Liste des fichiers trouvés. Clic droit : menu des fonctions ( recherche incrémentale active sur le nom des fichiers ... )</source>
        <translation>List of the files found. Right click: menu of commands ( type to search incrementally in the file names ... )</translation>
    </message>
</context>
<context>
    <name>TResultsModel</name>
    <message>
        <source>Fichiers trouvés</source>
        <translation>Files found</translation>
    </message>
    <message>
        <source>Poids ( Ko )</source>
        <translation>Size ( KB )</translation>
    </message>
    <message>
        <source>Modifié le</source>
        <translation>Modified</translation>
    </message>
    <message>
        <source>Créé le</source>
        <translation>Created</translation>
    </message>
    <message>
        <source>%1 Fichier(s)</source>
        <translation>%1 File(s)</translation>
    </message>
    <message>
        <source>%1 Fichiers</source>
        <translation>%1 Files</translation>
    </message>
    <message>
        <source>sélectionnés</source>
        <translation>selected</translation>
    </message>
    <message>
        <source>sélectionné</source>
        <translation>selected</translation>
    </message>
    <message>
        <source>%1 Fichier</source>
        <translation>%1 File</translation>
    </message>
</context>
<context>
    <name>TResultsViewModel</name>
    <message>
        <source>Fichiers trouvés</source>
        <translation>Files found</translation>
    </message>
</context>
<context>
    <name>TSearchRun</name>
    <message>
        <source>Fichiers trouvés</source>
        <translation>Files found</translation>
    </message>
    <message>
        <source>Fichiers trouvés avant abandon</source>
        <translation>Files found before cancelling</translation>
    </message>
    <message>
        <source>Abandonner la recherche ?...
Le résultat provisoire de la recherche en cours sera affiché</source>
        <translation>Cancel the search?...
The partial result of the running search will be shown</translation>
    </message>
    <message>
        <source>Recherche en cours... ( ESC pour abandonner )</source>
        <translation>Search in progress... ( ESC to cancel )</translation>
    </message>
    <message>
        <source>Arrêter la recherche</source>
        <translation>Stop the search</translation>
    </message>
    <message>
        <source>Afficher / Réduire : clic sur l&apos;icône dans la zone de notification</source>
        <translation>Show / Minimise: click the icon in the notification area</translation>
    </message>
</context>
<context>
    <name>ZQTools</name>
    <message>
        <source> - Copie</source>
        <translation> - Copy</translation>
    </message>
    <message>
        <source> - Copie (§0)</source>
        <translation> - Copy (§0)</translation>
    </message>
    <message>
        <source>Inconnu</source>
        <translation>Unknown</translation>
    </message>
</context>
</TS>
