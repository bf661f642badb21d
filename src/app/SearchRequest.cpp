#include "SearchRequest.h"

#include "FileGrep.h"
#include "ResultTable.h"
#include "TableText.h"

#include <QTime>

const QString KeySearchDocuments = QStringLiteral("DOCUMENTS");
const QString KeyIgnoreAccents = QStringLiteral("SANSACCENTS");

QString SearchMasks(const QString& maskText)
{
    if (maskText.trimmed().isEmpty()) return QStringLiteral("*.*");
    const QString text = maskText.startsWith(u'.') ? u'*' + maskText : maskText;
    // A mask without "*", "?" or "." is a word: it finds the names that contain it, as a search box does.
    QStringList masks = text.split(u';');
    for (QString& mask : masks) {
        const QString word = mask.trimmed();
        if (!word.isEmpty() && !word.contains(u'*') && !word.contains(u'?') && !word.contains(u'.'))
            mask = u'*' + word + u'*';
    }
    return masks.join(u';');
}

QString SearchFolderText(const QString& folder)
{
    if (folder.isEmpty() || folder.endsWith(u'/')) return folder;
    return folder + u'/';
}

void SetupWindowGrep(TFileGrep& grep)
{
    grep.SetThreadedSearch(false);
    grep.SetThreadPriority(tpIdle);
    grep.SetCaseSensitiveContent(false);
    grep.SetInternalFoundList(false);
    grep.SetShortDates(true);
    grep.SetReturnValues({rvDir, rvFilename, rvSize, rvCreateDate, rvLastModifiedDate});
    grep.SetReturnDelimiter(u';');
}

static TGrepDateTime Midnight(const QDate& day)
{
    return TGrepDateTime(QDateTime(day, QTime(0, 0)));
}

bool WritesWindowFoundStrings(const TFileGrep& grep)
{
    return grep.ShortDates() && grep.ReturnDelimiter() == u';' &&
           grep.ReturnValues() ==
               TGrepReturnValues{rvDir, rvFilename, rvSize, rvCreateDate, rvLastModifiedDate};
}

void BuildSearchRequest(const TSearchCriteria& c, TFileGrep& grep)
{
    TGrepLookFors lookFor;
    grep.SetContent(QString());

    grep.SetDirs(c.Folder);

    grep.SetMaxSize(0);
    grep.SetMinSize(1);
    if (c.SizeChecked && c.SizeNumber != 0) {
        const qint64 bytes = c.SizeNumber * 1024;
        if (c.SizeBound == 0)
            grep.SetMaxSize(bytes);
        else
            grep.SetMinSize(bytes);
    }

    if (c.CreaChecked && c.CreaDay.isValid()) {
        if (c.CreaMode == 1) {
            grep.SetCreatedBefore(Midnight(c.CreaDay));
            lookFor.insert(lfCreateBefore);
        } else if (c.CreaMode == 2) {
            grep.SetCreatedAfter(Midnight(c.CreaDay));
            lookFor.insert(lfCreateAfter);
        }
    }
    if (c.ModifChecked && c.ModifDay.isValid()) {
        if (c.ModifMode == 1) {
            grep.SetModifiedBefore(Midnight(c.ModifDay));
            lookFor.insert(lfModifiedBefore);
        } else if (c.ModifMode == 2) {
            grep.SetModifiedAfter(Midnight(c.ModifDay));
            lookFor.insert(lfModifiedAfter);
        }
    }
    grep.SetLookForDates(lookFor);

    if (c.ContentChecked && !c.ContentText.trimmed().isEmpty()) grep.SetContent(c.ContentText);
    grep.SetSearchDocuments(c.SearchDocuments);
    grep.SetIgnoreAccents(c.IgnoreAccents);

    grep.SetFileMasks(SearchMasks(c.MaskText));
    grep.SetRecurseSubDirs(c.Recurse);
}

namespace {

// The size field: the plain digits the search writes, read directly; any other text as toLongLong reads it.
qint64 SizeValue(QStringView text, bool* ok)
{
    if (!text.isEmpty() && text.size() <= 18) {
        qint64 value = 0;
        qsizetype i = 0;
        for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
            value = value * 10 + (text[i].unicode() - u'0');
        if (i == text.size()) {
            *ok = true;
            return value;
        }
    }
    return text.toLongLong(ok);
}

} // namespace

bool SplitFoundString(QStringView found, TFoundFields& fields, QChar delimiter)
{
    // Every field ends with the delimiter: drop the last one, then take the three fixed fields from the end.
    if (!found.endsWith(delimiter)) return false;
    QStringView rest = found.chopped(1);
    QStringView tail[3];
    // Short fields at the end: a plain backward scan, no general search.
    auto lastDelimiter = [delimiter](QStringView text) {
        for (qsizetype i = text.size() - 1; i >= 0; --i)
            if (text[i] == delimiter) return i;
        return qsizetype(-1);
    };
    for (int i = 2; i >= 0; --i) {
        const qsizetype cut = lastDelimiter(rest);
        if (cut < 0) return false;
        tail[i] = rest.mid(cut + 1);
        rest = rest.left(cut);
    }
    // rest is "folder/" + delimiter + "name"; a name never holds "/".
    qsizetype slash = rest.size() - 1;
    while (slash >= 0 && rest[slash] != u'/')
        --slash;
    if (slash < 0 || slash + 1 >= rest.size() || rest[slash + 1] != delimiter) return false;
    fields.Path = rest.left(slash + 1);
    fields.File = rest.mid(slash + 2);
    bool ok = false;
    const qint64 size = SizeValue(tail[0], &ok);
    fields.SizeBytes = ok ? size : 0;
    fields.Created = tail[1];
    fields.Modified = tail[2];
    return true;
}

namespace {
// The day of a date text of a found string. Files found one after the other mostly share their days: the
// last text read for each date field is kept with its day and the settings it was read with.
struct TLastDay
{
    QString Text;
    QString Pattern;
    QChar Separator;
    QDate Day;
    bool Set = false;
};

QDate DayOf(QStringView text, TLastDay& last)
{
    const TFormatSettings& fs = FormatSettings();
    if (last.Set && last.Text == text && last.Separator == fs.DateSeparator &&
        last.Pattern == fs.ShortDateFormat)
        return last.Day;
    last.Day = ParseShortDate(text, fs);
    last.Text = text.toString();
    last.Pattern = fs.ShortDateFormat;
    last.Separator = fs.DateSeparator;
    last.Set = true;
    return last.Day;
}
} // namespace

int AppendFoundString(TResultTable& table, QStringView found)
{
    TFoundFields f;
    if (!SplitFoundString(found, f)) return -1;
    thread_local TLastDay created, modified;
    return table.AppendFile(f.Path, f.File, TResultTable::SizeKb(f.SizeBytes), DayOf(f.Created, created),
                            DayOf(f.Modified, modified));
}

int AppendFoundFacts(TResultTable& table, const TFoundFacts& facts, TFoundDays& days)
{
    return table.AppendFile(facts.Dir, facts.Name, TResultTable::SizeKb(facts.Size),
                            days.Day(facts.CreatedMs), days.Day(facts.ModifiedMs));
}
