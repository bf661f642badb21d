#include "GrepCommandLine.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

#ifndef VOSK_VERSION
#define VOSK_VERSION "0"
#endif

namespace {

const char* const Usage = "voskgrep [OPTIONS] FOLDERS MASKS";
const char* const Summary = "find files by name, size, date and content";

const char* const Description[] = {
    "Lists the files found under FOLDERS whose names match MASKS. FOLDERS is a list of folders and MASKS "
    "a list of file-name masks, each list separated by \";\". Masks ignore letter case: * stands for any "
    "run of characters, ? for one character, and *.* for every name. Subfolders are searched too.",
    "Each file found is printed on its own line, by default as its folder and its name, each followed by "
    "\";\" (see --return and --paths). Files are listed folder by folder in name order, so that the "
    "same search always prints the same lines.",
};

const TGrepOption Options[] = {
    {"--content", "TEXT", "only files that contain TEXT (compared as UTF-8 bytes)", true},
    {"--ignore-case", nullptr, "compare the --content text without regard to letter case", true},
    {"--documents", nullptr,
     "test the text of PDF, OpenDocument and Office Open XML files (told by their first bytes) instead of "
     "their bytes",
     true},
    {"--ignore-accents", nullptr,
     "compare the --content text and the names with accents and letter case ignored (e = é = É, "
     "oe = œ, ss = ß); plain files are read as UTF-8, UTF-16 (by their byte-order mark) or Windows-1252",
     true},
    {"--min-size", "SIZE",
     "only files of at least SIZE: a number of bytes, or a number with a unit K, M, G or T "
     "(powers of 1024): 500, 10K, 10M, 1.5G",
     true},
    {"--max-size", "SIZE", "only files of at most SIZE (the forms of --min-size)", true},
    {"--modified-after", "WHEN",
     "only files modified after WHEN: a local date YYYY-MM-DD, YYYY-MM-DD HH:MM:SS or "
     "YYYY-MM-DD HH:MM:SS.zzz, or a time before now: 12h, 7d, 2w (hours, days, weeks)",
     true},
    {"--modified-before", "WHEN", "only files modified before WHEN (the forms of --modified-after)", true},
    {"--no-recurse", nullptr, "search the starting folders only, not their subfolders", true},
    {"--paths", nullptr, "print the full path of each file found, nothing else", true},
    {"--null", nullptr, "end each printed line with a NUL byte (as xargs -0 reads) instead of a new line",
     true},
    {"--index", nullptr,
     "take folder listings from the index cache ($XDG_CACHE_HOME/vosk-find/index.bin) where they are "
     "known to be current, and add what was read to it (under a file lock, keeping what the program and "
     "other runs saved); the output is the same as without it",
     true},
    {"--help", nullptr, "show this help and exit", true},
    {"--version", nullptr, "show the version and exit", true},
    {"--created-after", "WHEN", "only files created after WHEN (the forms of --modified-after)", false},
    {"--created-before", "WHEN", "only files created before WHEN", false},
    {"--accessed-after", "WHEN", "only files last read after WHEN", false},
    {"--accessed-before", "WHEN", "only files last read before WHEN", false},
    {"--attributes", "LIST",
     "only entries with these attributes: a comma list of readonly, archive, anyfile, system, hidden "
     "(\"\" for none)",
     false},
    {"--return", "LIST",
     "what each printed line holds, in this order: a comma list of dir, filename, attr, size, created, "
     "accessed, modified",
     false},
    {"--delimiter", "C", "the character between the parts of a printed line (\";\" by default)", false},
    {"--short-dates", nullptr, "print dates in the short date form", false},
    {"--short-date-format", "P", "replace the locale's short date pattern by P", false},
    {"--long-date-format", "P", "replace the locale's long date pattern by P", false},
    {"--short-time-format", "P", "replace the locale's short time pattern by P", false},
    {"--long-time-format", "P", "replace the locale's long time pattern by P", false},
    {"--threaded", nullptr, "run the search on a thread of its own", false},
    {"--cancel-after", "N", "stop the search once N files were printed", false},
    {"--events", nullptr,
     "print every event of the search, one per line: DIR<TAB>folder, FILE<TAB>name, FOUND<TAB>line, "
     "CANCEL, FINISHED, END",
     false},
};

const struct
{
    const char* Command;
    const char* Text;
} Examples[] = {
    {"voskgrep ~/Documents '*.pdf;*.odt'", "every PDF and OpenDocument text under the documents folder"},
    {"voskgrep --modified-after 7d --min-size 10M ~ '*.*'",
     "files of 10 MiB or more changed during the last seven days"},
    {"voskgrep --content invoice --ignore-case --paths --null ~/Mail '*.eml' | xargs -0 ls -l",
     "mails that mention an invoice, handed to another command"},
};

const struct
{
    int Code;
    const char* Text;
} ExitCodes[] = {
    {0, "the search ran"},
    {1, "a starting folder does not exist (the others were searched)"},
    {2, "the command line was wrong (nothing was searched)"},
};

constexpr int HelpWidth = 100;
constexpr int OptionColumn = 28;

QString optionHead(const TGrepOption& o)
{
    QString head = QLatin1String(o.Name);
    if (o.Arg) head += QLatin1Char(' ') + QLatin1String(o.Arg);
    return head;
}

// `text` wrapped to `width` columns, every line after the first indented by `indent` blanks.
QString wrapped(const QString& text, int indent, int firstColumn, int width)
{
    QString out;
    int column = firstColumn;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (column > indent && column + 1 + word.size() > width) {
            out += QLatin1Char('\n') + QString(indent, QLatin1Char(' '));
            column = indent;
        } else if (column > indent) {
            out += QLatin1Char(' ');
            ++column;
        }
        out += word;
        column += int(word.size());
    }
    return out;
}

void helpOptions(QString& out, bool common)
{
    for (const TGrepOption& o : Options) {
        if (o.Common != common) continue;
        QString line = QStringLiteral("  ") + optionHead(o);
        if (line.size() + 2 > OptionColumn)
            line += QLatin1Char('\n') + QString(OptionColumn, QLatin1Char(' '));
        else
            line = line.leftJustified(OptionColumn);
        out +=
            line + wrapped(QString::fromUtf8(o.Text), OptionColumn, OptionColumn, HelpWidth) + QLatin1Char('\n');
    }
}

// Text for roff: backslashes and minus signs escaped, a line never beginning with a control character.
QString roff(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('\\'), QLatin1String("\\e")).replace(QLatin1Char('-'), QLatin1String("\\-"));
    if (out.startsWith(QLatin1Char('.')) || out.startsWith(QLatin1Char('\'')))
        out.prepend(QLatin1String("\\&"));
    return out;
}

void manOptions(QString& out, bool common)
{
    for (const TGrepOption& o : Options) {
        if (o.Common != common) continue;
        out += QStringLiteral(".TP\n\\fB") + roff(QLatin1String(o.Name)) + QStringLiteral("\\fR");
        if (o.Arg) out += QStringLiteral(" \\fI") + roff(QLatin1String(o.Arg)) + QStringLiteral("\\fR");
        out += QLatin1Char('\n') + roff(QString::fromUtf8(o.Text)) + QLatin1Char('\n');
    }
}

bool inRange(double v)
{
    return std::isfinite(v) && v >= 0 && v < 9.2e18;
}

} // namespace

std::span<const TGrepOption> GrepOptions()
{
    return Options;
}

QString GrepVersionText()
{
    return QStringLiteral("voskgrep " VOSK_VERSION);
}

QString GrepHelpText()
{
    QString out = QString::fromUtf8(Usage) + QLatin1Char('\n');
    out += QStringLiteral("voskgrep: ") + QString::fromUtf8(Summary) + QStringLiteral(".\n\n");
    for (const char* paragraph : Description)
        out += wrapped(QString::fromUtf8(paragraph), 0, 0, HelpWidth) + QStringLiteral("\n\n");
    out += QStringLiteral("Common options:\n");
    helpOptions(out, true);
    out += QStringLiteral("\nOther options:\n");
    helpOptions(out, false);
    out += QStringLiteral("\nExamples:\n");
    for (const auto& e : Examples)
        out += QStringLiteral("  ") + QString::fromUtf8(e.Command) + QStringLiteral("\n      ") +
               QString::fromUtf8(e.Text) + QLatin1Char('\n');
    out += QStringLiteral("\nExit status:\n");
    for (const auto& c : ExitCodes)
        out += QStringLiteral("  %1  %2\n").arg(c.Code).arg(QString::fromUtf8(c.Text));
    return out;
}

QString GrepManPage(const QDate& date)
{
    QString out = QStringLiteral(".TH VOSKGREP 1 \"%1\" \"Vosk Find " VOSK_VERSION "\" \"User Commands\"\n")
                      .arg(date.toString(Qt::ISODate));
    out += QStringLiteral(".SH NAME\nvoskgrep \\- ") + roff(QString::fromUtf8(Summary)) + QLatin1Char('\n');
    out += QStringLiteral(".SH SYNOPSIS\n.B voskgrep\n[\\fIOPTIONS\\fR] \\fIFOLDERS\\fR \\fIMASKS\\fR\n");
    out += QStringLiteral(".SH DESCRIPTION\n");
    bool first = true;
    for (const char* paragraph : Description) {
        if (!first) out += QStringLiteral(".PP\n");
        out += roff(QString::fromUtf8(paragraph)) + QLatin1Char('\n');
        first = false;
    }
    out += QStringLiteral(".SH OPTIONS\n.SS \"Common options\"\n");
    manOptions(out, true);
    out += QStringLiteral(".SS \"Other options\"\n");
    manOptions(out, false);
    out += QStringLiteral(".SH EXAMPLES\n");
    for (const auto& e : Examples)
        out += QStringLiteral(".TP\n.B ") + roff(QString::fromUtf8(e.Command)) + QLatin1Char('\n') +
               roff(QString::fromUtf8(e.Text)) + QLatin1Char('\n');
    out += QStringLiteral(".SH \"EXIT STATUS\"\n");
    for (const auto& c : ExitCodes)
        out += QStringLiteral(".TP\n.B %1\n").arg(c.Code) + roff(QString::fromUtf8(c.Text)) + QLatin1Char('\n');
    out += QStringLiteral(".SH \"SEE ALSO\"\n.BR vosk\\-find (1)\n");
    return out;
}

std::optional<qint64> ParseGrepSize(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("^\\+?[0-9]+$"));
    if (digits.match(text.trimmed()).hasMatch()) { // what a plain number always meant: bytes
        bool ok = false;
        const qint64 v = text.trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(v) : std::nullopt;
    }
    static const QRegularExpression scaled(
        QStringLiteral("^([0-9]+(?:\\.[0-9]+)?|\\.[0-9]+)\\s*([KMGT])(?:i?B)?$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = scaled.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const int power = int(QStringLiteral("KMGT").indexOf(m.captured(2).toUpper())) + 1;
    const double v = m.captured(1).toDouble() * std::pow(1024.0, power);
    if (!inRange(v)) return std::nullopt;
    return qint64(std::floor(v));
}

std::optional<QDateTime> ParseGrepDate(const QString& text, const QDateTime& now)
{
    for (const char* f : {"yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz"}) {
        const QDateTime dt = QDateTime::fromString(text, QLatin1String(f));
        if (dt.isValid()) return dt;
    }
    static const QRegularExpression relative(QStringLiteral("^([0-9]{1,6})([hdw])$"));
    const QRegularExpressionMatch m = relative.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const qint64 n = m.captured(1).toLongLong();
    const QChar unit = m.captured(2).at(0);
    if (unit == QLatin1Char('h')) return now.addSecs(-n * 3600);
    return now.addDays(-(unit == QLatin1Char('w') ? 7 * n : n));
}

QString GrepSizeError(const QString& option, const QString& text)
{
    return QStringLiteral("%1: \"%2\" is not a size; give a number of bytes (500) or a number with a unit "
                          "K, M, G or T (10M, 1.5G)")
        .arg(option, text);
}

QString GrepDateError(const QString& option, const QString& text)
{
    return QStringLiteral("%1: \"%2\" is not a date; give YYYY-MM-DD, YYYY-MM-DD HH:MM:SS[.zzz] or a time "
                          "before now such as 12h, 7d or 2w")
        .arg(option, text);
}
