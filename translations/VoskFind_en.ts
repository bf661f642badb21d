<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>TContextHelp</name>
    <message>
        <source>Qu&apos;est-ce que c&apos;est ?</source>
        <translation>What&apos;s this?</translation>
    </message>
</context>
<context>
    <name>TFrm_Dlg</name>
    <message>
        <source>Oui</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Non</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Ok</translation>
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
        <translation>The program&apos;s help manual cannot be found:
§0</translation>
    </message>
    <message>
        <source>Manuel d&apos;aide</source>
        <translation>Help manual</translation>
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
        <source>Poids des fichiers ( octets )</source>
        <translation>File size ( bytes )</translation>
    </message>
    <message>
        <source>Ne peut être activé que si vous définissez un poids différent de 0</source>
        <translation>Can only be enabled when you enter a size other than 0</translation>
    </message>
    <message>
        <source>Poids maximum         </source>
        <translation>Maximum size         </translation>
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
        <source>Ne peut être coché que si vous saisissez un texte à rechecher ( Attention, cette option ralentit la recherche )</source>
        <translation>Can only be checked when you type a text to search for ( Note: this option slows the search down )</translation>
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
        <source>Lorsque coché la recherche est étendue aux sous-dossiers du dossier de recheche</source>
        <translation>When checked the search also covers the subfolders of the search folder</translation>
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
        <source>Déselectionner tous les fichiers de la liste ( CTRL + R )</source>
        <translation>Deselect all files of the list ( CTRL + R )</translation>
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
        <translation>H&amp;istories</translation>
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
        <translation>Program&apos;s help manual</translation>
    </message>
    <message>
        <source>Afficher les bulles d&apos;information</source>
        <translation>Show the information hints</translation>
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
</context>
<context>
    <name>TLanguageRun</name>
    <message>
        <source>Masques des noms de fichiers à rechercher, séparés par un point virgule ( par exemple *.jpg;*.png ). * remplace un nombre quelconque de caractères, ? un seul caractère. La liste garde les masques utilisés auparavant.</source>
        <translation>Masks of the file names to search for, separated by a semicolon ( for example *.jpg;*.png ). * stands for any number of characters, ? for exactly one. The list keeps the masks used before.</translation>
    </message>
    <message>
        <source>Limite la recherche aux fichiers créés avant ou après une date choisie dans une fenêtre de dialogue.</source>
        <translation>Limits the search to files created before or after a date chosen in a dialog.</translation>
    </message>
    <message>
        <source>Limite la recherche aux fichiers modifiés avant ou après une date choisie dans une fenêtre de dialogue.</source>
        <translation>Limits the search to files modified before or after a date chosen in a dialog.</translation>
    </message>
    <message>
        <source>Limite la recherche aux fichiers dont le poids ne dépasse pas ( poids maximum ) ou atteint au moins ( poids minimum ) le nombre d&apos;octets saisi.</source>
        <translation>Limits the search to files whose size does not exceed ( maximum size ) or reaches at least ( minimum size ) the number of bytes entered.</translation>
    </message>
    <message>
        <source>Poids des fichiers en octets, de 0 à 9 999 999 999.</source>
        <translation>File size in bytes, from 0 to 9 999 999 999.</translation>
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
        <source>Liste des fichiers trouvés, groupés par dossier, avec leur poids et leurs dates. Clic droit : menu des opérations sur les fichiers sélectionnés ; double clic : ouvre le fichier ; une frappe au clavier cherche le nom.</source>
        <translation>List of the files found, grouped by folder, with their sizes and dates. Right click: menu of the operations on the selected files; double click: opens the file; typing searches the name.</translation>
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
</context>
<context>
    <name>TMaskCombo</name>
    <message>
        <source>&amp;Remove item from history list</source>
        <translation>&amp;Remove item from history list</translation>
    </message>
</context>
<context>
    <name>TResultsGrid</name>
    <message>
        <source>Liste des fichiers trouvés. Clic droit menu des fonctions ( recherche incrémentale active sur le nom des fichiers ... )</source>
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
        <source>Recherche en cours... ( ESC pour abandonner )
Afficher / Réduire : clic sur l&apos;icône dans la barre des tâches</source>
        <translation>Search in progress... ( ESC to cancel )
Show / Minimise: click the icon in the task bar</translation>
    </message>
    <message>
        <source>Abandonner la recherche ?...
Le résultat provisoire de la recherche en cours sera affiché</source>
        <translation>Cancel the search?...
The partial result of the running search will be shown</translation>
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
