// voskgrep: fills a search component from the command line, runs it and prints what it delivers.
#include "DateText.h"
#include "FileGrep.h"
#include "FileNames.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

const char* const HelpText =
    "voskgrep [OPTIONS] FOLDERS MASKS\n"
    "  FOLDERS                    Dirs: folders separated by \";\"\n"
    "  MASKS                      FileMasks: masks separated by \";\"\n"
    "  --no-recurse               RecurseSubDirs off (on by default)\n"
    "  --attributes LIST          comma list of readonly,archive,anyfile,system,hidden (\"\" = the empty "
    "set)\n"
    "  --min-size N / --max-size N            bytes\n"
    "  --created-after T / --created-before T / --accessed-after T / --accessed-before T /\n"
    "  --modified-after T / --modified-before T\n"
    "                             local date-time \"YYYY-MM-DD\" or \"YYYY-MM-DD HH:MM:SS[.zzz]\": sets the\n"
    "                             bound and adds its LookForDates member\n"
    "  --content TEXT             Content\n"
    "  --ignore-case              CaseSensitiveContent off\n"
    "  --documents                SearchDocuments on: the content of a PDF, OpenDocument or Office Open\n"
    "                             XML file (told by its first bytes) is its text\n"
    "  --ignore-accents           IgnoreAccents on: content and names compared with case and accents\n"
    "                             ignored; plain files read as UTF-8, UTF-16 (by their byte-order mark)\n"
    "                             or Windows-1252\n"
    "  --return LIST              comma list of dir,filename,attr,size,created,accessed,modified\n"
    "  --delimiter C              ReturnDelimiter\n"
    "  --short-dates              ShortDates on\n"
    "  --short-date-format P / --long-date-format P / --short-time-format P / --long-time-format P\n"
    "                             replace the locale's pattern (the tokens of the date text)\n"
    "  --threaded                 ThreadedSearch on\n"
    "  --cancel-after N           call Cancel from the OnFound handler once N strings were delivered\n"
    "  --events                   print every event, one per line: DIR<TAB>path, FILE<TAB>name,\n"
    "                             FOUND<TAB>found string, CANCEL, FINISHED, END\n"
    "  --paths                    print the full path of each found entry only (folder and name)\n"
    "  --null                     end each printed record with NUL instead of a newline\n"
    "Exit status: 0 done, 1 a starting folder does not exist (the others are searched), 2 usage error.\n";

struct TUsageError
{
    QString Message;
};

[[noreturn]] void Fail(const QString& message)
{
    throw TUsageError{message};
}

qint64 ParseNumber(const QString& option, const QString& text)
{
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    if (!ok || v < 0) Fail(QStringLiteral("%1: not a number of bytes: \"%2\"").arg(option, text));
    return v;
}

QDateTime ParseDate(const QString& option, const QString& text)
{
    QDateTime dt;
    for (const char* f : {"yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz"}) {
        dt = QDateTime::fromString(text, QLatin1String(f));
        if (dt.isValid()) break;
    }
    if (!dt.isValid())
        Fail(QStringLiteral("%1: not a date \"YYYY-MM-DD[ HH:MM:SS[.zzz]]\": \"%2\"").arg(option, text));
    return dt;
}

template <typename Set, typename E>
Set ParseList(const QString& option, const QString& text,
              std::initializer_list<std::pair<const char*, E>> names)
{
    Set set;
    if (text.isEmpty()) return set;
    for (const QString& item : text.split(QLatin1Char(','))) {
        bool known = false;
        for (const auto& [name, member] : names)
            if (item.trimmed() == QLatin1String(name)) {
                set.insert(member);
                known = true;
            }
        if (!known) Fail(QStringLiteral("%1: unknown member \"%2\"").arg(option, item));
    }
    return set;
}

class TPrinter
{
public:
    explicit TPrinter(bool nul) : FEnd(nul ? '\0' : '\n') {}
    void Line(const QString& text)
    {
        const QByteArray b = EncodeFileName(text);
        std::fwrite(b.constData(), 1, size_t(b.size()), stdout);
        std::fputc(FEnd, stdout);
    }
    void Tagged(const char* tag, const QString& text)
    {
        std::fputs(tag, stdout);
        std::fputc('\t', stdout);
        Line(text);
    }
    void Word(const char* tag)
    {
        std::fputs(tag, stdout);
        std::fputc(FEnd, stdout);
    }

private:
    char FEnd;
};

} // namespace

int main(int argc, char** argv)
{
    static char outBuffer[1 << 16];
    std::setvbuf(stdout, outBuffer, _IOFBF, sizeof outBuffer);

    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << DecodeFileName(QByteArray(argv[i]));

    TFileGrep grep;
    grep.SetThreadedSearch(false);
    TFormatSettings fs = FormatSettings();
    bool events = false, nul = false, paths = false;
    qint64 cancelAfter = -1;
    QStringList positional;
    try {
        for (qsizetype i = 0; i < args.size(); ++i) {
            const QString& a = args.at(i);
            auto value = [&]() -> QString {
                if (i + 1 >= args.size()) Fail(QStringLiteral("%1: missing argument").arg(a));
                return args.at(++i);
            };
            auto bound = [&](TGrepLookFor member, TGrepDateTime& target) {
                target.SetDateTime(ParseDate(a, value()));
                grep.SetLookForDates(grep.LookForDates() | member);
            };
            if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
                std::fputs(HelpText, stdout);
                return 0;
            } else if (a == QLatin1String("--")) {
                positional << args.mid(i + 1);
                break;
            } else if (a == QLatin1String("--no-recurse"))
                grep.SetRecurseSubDirs(false);
            else if (a == QLatin1String("--attributes"))
                grep.SetAttributes(
                    ParseList<TFileGrepAttributes, TFileGrepAttribute>(a, value(),
                                                                       {{"readonly", fmReadOnly},
                                                                        {"archive", fmArchive},
                                                                        {"anyfile", fmAnyfile},
                                                                        {"system", fmSystem},
                                                                        {"hidden", fmHidden}}));
            else if (a == QLatin1String("--min-size"))
                grep.SetMinSize(ParseNumber(a, value()));
            else if (a == QLatin1String("--max-size"))
                grep.SetMaxSize(ParseNumber(a, value()));
            else if (a == QLatin1String("--created-after"))
                bound(lfCreateAfter, grep.CreatedAfter());
            else if (a == QLatin1String("--created-before"))
                bound(lfCreateBefore, grep.CreatedBefore());
            else if (a == QLatin1String("--accessed-after"))
                bound(lfAccessedAfter, grep.AccessedAfter());
            else if (a == QLatin1String("--accessed-before"))
                bound(lfAccessedBefore, grep.AccessedBefore());
            else if (a == QLatin1String("--modified-after"))
                bound(lfModifiedAfter, grep.ModifiedAfter());
            else if (a == QLatin1String("--modified-before"))
                bound(lfModifiedBefore, grep.ModifiedBefore());
            else if (a == QLatin1String("--content"))
                grep.SetContent(value());
            else if (a == QLatin1String("--ignore-case"))
                grep.SetCaseSensitiveContent(false);
            else if (a == QLatin1String("--documents"))
                grep.SetSearchDocuments(true);
            else if (a == QLatin1String("--ignore-accents"))
                grep.SetIgnoreAccents(true);
            else if (a == QLatin1String("--return"))
                grep.SetReturnValues(
                    ParseList<TGrepReturnValues, TGrepReturnValue>(a, value(),
                                                                   {{"dir", rvDir},
                                                                    {"filename", rvFilename},
                                                                    {"attr", rvAttr},
                                                                    {"size", rvSize},
                                                                    {"created", rvCreateDate},
                                                                    {"accessed", rvLastAccessDate},
                                                                    {"modified", rvLastModifiedDate}}));
            else if (a == QLatin1String("--delimiter")) {
                const QString d = value();
                if (d.size() != 1) Fail(QStringLiteral("--delimiter: one character expected: \"%1\"").arg(d));
                grep.SetReturnDelimiter(d.at(0));
            } else if (a == QLatin1String("--short-dates"))
                grep.SetShortDates(true);
            else if (a == QLatin1String("--short-date-format"))
                fs.ShortDateFormat = value();
            else if (a == QLatin1String("--long-date-format"))
                fs.LongDateFormat = value();
            else if (a == QLatin1String("--short-time-format"))
                fs.ShortTimeFormat = value();
            else if (a == QLatin1String("--long-time-format"))
                fs.LongTimeFormat = value();
            else if (a == QLatin1String("--threaded"))
                grep.SetThreadedSearch(true);
            else if (a == QLatin1String("--cancel-after"))
                cancelAfter = ParseNumber(a, value());
            else if (a == QLatin1String("--events"))
                events = true;
            else if (a == QLatin1String("--null"))
                nul = true;
            else if (a == QLatin1String("--paths"))
                paths = true;
            else if (a.startsWith(QLatin1String("--")) && a.size() > 2)
                Fail(QStringLiteral("unknown option %1").arg(a));
            else
                positional << a;
        }
        if (positional.size() != 2) Fail(QStringLiteral("expected FOLDERS and MASKS (try --help)"));
    } catch (const TUsageError& e) {
        std::fprintf(stderr, "voskgrep: %s\n", e.Message.toLocal8Bit().constData());
        return 2;
    }
    SetFormatSettings(fs);
    // A starting folder that does not exist is reported; the others are still searched.
    int status = 0;
    for (const QString& dir : positional.at(0).split(QLatin1Char(';'))) {
        if (dir.isEmpty() || QFileInfo(dir).isDir()) continue;
        std::fprintf(stderr, "voskgrep: %s: no such folder\n", EncodeFileName(dir).constData());
        status = 1;
    }
    if (paths) {
        // A file name never holds NUL: it parts the folder from the name without ambiguity.
        grep.SetReturnValues({rvDir, rvFilename});
        grep.SetReturnDelimiter(QChar(0));
    }
    grep.SetDirs(positional.at(0));
    grep.SetFileMasks(positional.at(1));
    grep.SetInternalFoundList(false); // printed as delivered: memory stays flat

    TPrinter out(nul);
    qint64 deliveredCount = 0;
    grep.OnFound = [&](TFileGrep* g, const QString& delivered) {
        const QString found = paths ? QString(delivered).remove(QChar(0)) : delivered;
        if (events)
            out.Tagged("FOUND", found);
        else
            out.Line(found);
        if (cancelAfter >= 0 && ++deliveredCount >= cancelAfter) g->Cancel();
    };
    if (events) {
        grep.OnDirChange = [&](TFileGrep*, const QString& path) { out.Tagged("DIR", path); };
        grep.OnFileChange = [&](TFileGrep*, const QString& name) { out.Tagged("FILE", name); };
        grep.OnCancel = [&](TFileGrep*) { out.Word("CANCEL"); };
        grep.OnFinished = [&](TFileGrep*) { out.Word("FINISHED"); };
        grep.OnEnd = [&](TFileGrep*) { out.Word("END"); };
    }
    if (cancelAfter == 0) grep.Cancel(); // a cancel made before the run: it stops at its first abort test

    if (grep.ThreadedSearch()) {
        // The run is handed to this thread's event loop; it quits when the run has ended.
        QCoreApplication app(argc, argv);
        auto userEnd = grep.OnEnd;
        grep.OnEnd = [&](TFileGrep* g) {
            if (userEnd) userEnd(g);
            QCoreApplication::quit();
        };
        grep.Start();
        app.exec();
    } else {
        grep.Start();
    }
    std::fflush(stdout);
    return status;
}
