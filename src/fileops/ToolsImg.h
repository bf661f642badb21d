// TImgTools: the shared tables module. It holds the small tables kept as text files in the data folder
// (the prefix table of the renaming and the move history), and makes the placeholder images.
//
// The main window creates one instance during start-up, once the application folders are known, and
// runs the closing routine when it closes. The instance is reachable as `ImgTools`; the prefix
// operations also exist as free functions working on it.
#pragma once

#include "MemData.h"

#include <QObject>
#include <QString>

class TImgTools : public QObject
{
    Q_OBJECT
public:
    // Fields of `Memd_Prefix` ("Prefix.txt").
    enum : int
    {
        FPref = 0, // the prefix, in the case last typed (128 characters)
        FIdx = 1,  // the last number given out, in decimal (IdxWidth characters)
    };
    // Wide enough for any number a prefix reaches: a number cut to fewer digits would start again lower
    // down and give out names already used (lists written with four characters read the same).
    static constexpr int IdxWidth = 18;
    // Fields of `Memd_HistoGes` ("HistoGes.txt").
    enum : int
    {
        FOrig = 0, // full paths
        FDest = 1,
        FDate = 2, // date and time
    };
    static constexpr int HistoryDays = 90;

    // Creation: opens the history table and removes its rows older than 90 days (from the first row,
    // stopping at the first recent one; the file is written back only when a row went), then makes
    // "ImgNotFound.Jpg" in `datasDir` and "MiniSkin_00000.Png" in `skinsMiniDir` (white 350 x 350)
    // when they are missing and their folder exists. Folders end with "/".
    TImgTools(const QString& datasDir, const QString& skinsMiniDir, QObject* parent = nullptr);
    ~TImgTools() override;

    // The closing routine: closes the open tables. The module can still be freed afterwards.
    void Close();

    // ---- Tables
    TMemData* Memd_Prefix(); // opened on first need ("Prefix.txt" read, first row current)
    TMemData* Memd_HistoGes() { return m_histoGes; }
    bool PrefixOpen() const { return m_prefixOpen; }
    void OpenPrefixTable();
    // Writes the whole prefix table to "Prefix.txt" (temporary file and rename). False on failure.
    bool SavePrefixTable();
    // Deletes a row of the prefix table and writes the file.
    bool DeletePrefix(int row);

    // The next indexed name of the prefix: prefix + "_" + the number on five digits, the number being
    // the prefix's `Idx` + 1 (ignoring case), or 1 for a new prefix. Unless `peek`, the number is used
    // up: the row is created or updated with the prefix as given, and "Prefix.txt" is written.
    QString NextPrefixName(const QString& prefix, bool peek = false);
    // Puts the prefix table on the row of the prefix (ignoring case). When there is none it stays where
    // it is, or goes to the first row. True when the prefix was found.
    bool LocatePrefix(const QString& prefix);

    // prefix + "_" + the number left-padded with zeros to 5 digits (a longer number written whole).
    static QString IndexedName(const QString& prefix, qint64 number);
    // The name without its index suffix ("_" and four digits or more, of a positive value, at the end of
    // the name: "Vacances_00012", "Vacances_100000"); unchanged when it has none.
    static QString StripIndexSuffix(const QString& name);

    // ---- What the creation did (for the start-up and for tests)
    int HistoryRowsPruned() const { return m_pruned; }
    QString PrefixFileName() const;
    QString HistoryFileName() const;
    QString ImgNotFoundFileName() const { return m_datasDir + QStringLiteral("ImgNotFound.Jpg"); }
    QString MiniSkinFileName() const { return m_skinsMiniDir + QStringLiteral("MiniSkin_00000.Png"); }

private:
    void OpenHistory();
    static bool WritePlaceholder(const QString& resource, const QString& folder, const QString& target);

    QString m_datasDir;
    QString m_skinsMiniDir;
    TMemData* m_prefix = nullptr;
    TMemData* m_histoGes = nullptr;
    bool m_prefixOpen = false;
    int m_pruned = 0;
};

// The program's instance (set by the first TImgTools created, cleared when it is freed).
extern TImgTools* ImgTools;

// The prefix operations on `ImgTools`: empty text / false when there is no instance.
QString NextPrefixName(const QString& prefix, bool peek = false);
bool LocatePrefix(const QString& prefix);
QString StripIndexSuffix(const QString& name);
