#include "ToolsImg.h"

#include "NameTools.h"
#include "ResultList.h"
#include "TableText.h"
#include "TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

TImgTools* ImgTools = nullptr;

static void InitPlaceholderResources()
{
    Q_INIT_RESOURCE(Placeholders);
}

namespace {

const QString PrefixFile = QStringLiteral("Prefix.txt");
const QString HistoryFile = QStringLiteral("HistoGes.txt");

bool IsAsciiDigits(QStringView s)
{
    for (QChar c : s)
        if (c < u'0' || c > u'9') return false;
    return !s.isEmpty();
}

} // namespace

TImgTools::TImgTools(const QString& datasDir, const QString& skinsMiniDir, QObject* parent)
    : QObject(parent), m_datasDir(datasDir), m_skinsMiniDir(skinsMiniDir)
{
    InitPlaceholderResources();
    if (!ImgTools) ImgTools = this;

    m_prefix = new TMemData({{QStringLiteral("Pref"), TFieldType::String, FileNameWidth},
                             {QStringLiteral("Idx"), TFieldType::String, IdxWidth}},
                            this);
    m_histoGes = new TMemData({{QStringLiteral("Orig"), TFieldType::String, FilePathWidth},
                               {QStringLiteral("Dest"), TFieldType::String, FilePathWidth},
                               {QStringLiteral("Date"), TFieldType::DateTime}},
                              this);
    OpenHistory();
    WritePlaceholder(QStringLiteral(":/placeholders/ImgNotFound.Jpg"), m_datasDir, ImgNotFoundFileName());
    WritePlaceholder(QStringLiteral(":/placeholders/MiniSkin_00000.Png"), m_skinsMiniDir, MiniSkinFileName());
}

TImgTools::~TImgTools()
{
    Close();
    if (ImgTools == this) ImgTools = nullptr;
}

void TImgTools::Close()
{
    if (m_prefixOpen) {
        m_prefix->Empty();
        m_prefixOpen = false;
    }
    m_histoGes->Empty();
}

// Without a data folder the tables have no file (never one of the current folder).
QString TImgTools::PrefixFileName() const
{
    return m_datasDir.isEmpty() ? QString() : FindFileIgnoringCase(m_datasDir, PrefixFile);
}

QString TImgTools::HistoryFileName() const
{
    return m_datasDir.isEmpty() ? QString() : FindFileIgnoringCase(m_datasDir, HistoryFile);
}

// ---- Move history

void TImgTools::OpenHistory()
{
    m_histoGes->Empty();
    m_histoGes->SetTextFormat(RegionalTextFormat(FormatSettings()));
    const QString file = HistoryFileName();
    const TTextLoadResult read = m_histoGes->LoadFromTextFile(file);
    m_histoGes->First();

    const QDateTime limit = QDateTime::currentDateTime().addDays(-HistoryDays);
    QList<int> old;
    for (int row = 0; row < m_histoGes->RecordCount(); ++row) {
        const QDateTime date = m_histoGes->AsDateTime(row, FDate);
        if (date.isValid() && date >= limit) break;
        old << row;
    }
    if (old.isEmpty()) return;
    m_histoGes->DeleteRows(old);
    m_pruned = int(old.size());
    // A reading that stopped at a line it could not convert holds only the rows before that line:
    // writing it back would lose the rest of the file.
    if (!read.Stopped) m_histoGes->SaveToTextFile(file);
}

// ---- Placeholder images

bool TImgTools::WritePlaceholder(const QString& resource, const QString& folder, const QString& target)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir() || QFileInfo::exists(target)) return false;
    QFile source(resource);
    if (!source.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = source.readAll();
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) return false;
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return false;
    }
    return CommitSaveFile(out);
}

// ---- Prefix table

TMemData* TImgTools::Memd_Prefix()
{
    OpenPrefixTable();
    return m_prefix;
}

void TImgTools::OpenPrefixTable()
{
    if (m_prefixOpen) return;
    m_prefixOpen = true;
    m_prefix->Empty();
    m_prefix->SetDelimiter(u';');
    // Both fields are texts: the only line that cannot be read is one with more values than columns.
    // It is left out and the reading goes on, so that one damaged line never costs the prefixes after
    // it their numbers at the next write.
    TTextLoadOptions options;
    options.BadLines = TBadLinePolicy::SkipLine;
    m_prefix->LoadFromTextFile(PrefixFileName(), options);
    m_prefix->First();
}

bool TImgTools::SavePrefixTable()
{
    OpenPrefixTable();
    return m_prefix->SaveToTextFile(PrefixFileName()).Ok;
}

bool TImgTools::DeletePrefix(int row)
{
    OpenPrefixTable();
    if (row < 0 || row >= m_prefix->RecordCount()) return false;
    m_prefix->Delete(row);
    return SavePrefixTable();
}

QString TImgTools::IndexedName(const QString& prefix, qint64 number)
{
    // A number past 99999 is written whole: cutting it would give out numbers already used.
    return prefix + u'_' + QString::number(number).rightJustified(5, u'0');
}

QString TImgTools::StripIndexSuffix(const QString& name)
{
    // The numbers a prefix hands out are at least five digits long and grow past 99999 with no limit.
    qsizetype start = name.size();
    while (start > 0 && name.at(start - 1) >= u'0' && name.at(start - 1) <= u'9')
        --start;
    const QStringView digits = QStringView(name).sliced(start);
    if (digits.size() < 4 || start == 0 || name.at(start - 1) != u'_') return name;
    const bool positive = std::any_of(digits.begin(), digits.end(), [](QChar c) { return c != u'0'; });
    return positive ? name.left(start - 1) : name;
}

QString TImgTools::NextPrefixName(const QString& prefix, bool peek)
{
    OpenPrefixTable();
    int row = m_prefix->Locate(FPref, prefix, Qt::CaseInsensitive);
    qint64 number = 1;
    if (row >= 0) {
        const QStringView idx = m_prefix->StringView(row, FIdx).trimmed();
        number = (IsAsciiDigits(idx) ? idx.toLongLong() : 0) + 1;
    }
    const QString name = IndexedName(prefix, number);
    if (!peek) {
        if (row < 0)
            row = m_prefix->Append();
        else
            m_prefix->SetRecNo(row);
        m_prefix->SetString(row, FPref, prefix);
        m_prefix->SetString(row, FIdx, QString::number(number));
        SavePrefixTable();
    }
    return name;
}

bool TImgTools::LocatePrefix(const QString& prefix)
{
    OpenPrefixTable();
    const int row = m_prefix->Locate(FPref, prefix, Qt::CaseInsensitive);
    if (row >= 0) {
        m_prefix->SetRecNo(row);
        return true;
    }
    if (m_prefix->RecNo() < 0) m_prefix->First();
    return false;
}

// ---- Free functions on the program's instance

QString NextPrefixName(const QString& prefix, bool peek)
{
    return ImgTools ? ImgTools->NextPrefixName(prefix, peek) : QString();
}

bool LocatePrefix(const QString& prefix)
{
    return ImgTools && ImgTools->LocatePrefix(prefix);
}

QString StripIndexSuffix(const QString& name)
{
    return TImgTools::StripIndexSuffix(name);
}
