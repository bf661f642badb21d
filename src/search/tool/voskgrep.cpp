// voskgrep: fills a search component from the command line, runs it and prints what it delivers.
#include "DateText.h"
#include "FileGrep.h"
#include "FolderIndex.h"
#include "IndexFile.h"
#include "FileNames.h"
#include "GrepCommandLine.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <memory>
#include <cstdlib>
#include <optional>

namespace {

// Carries a command-line error from Fail up to main's catch, which prints it and exits with status
// 2.
struct TUsageError
{
    QString Message;
};

// Declared noreturn so that callers such as ParseNumber can call it on a bad value and keep
// returning only good ones.
[[noreturn]] void Fail(const QString& message)
{
    throw TUsageError{message};
}

// Accepts what toLongLong parses as a base-10 number and refuses negatives; e.g. "5" gives 5,
// while "-1" and "5x" are usage errors.
qint64 ParseNumber(const QString& option, const QString& text)
{
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    if (!ok || v < 0) Fail(QStringLiteral("%1: \"%2\" is not a whole number (0 or more)").arg(option, text));
    return v;
}

qint64 ParseSize(const QString& option, const QString& text)
{
    // ParseGrepSize decides the accepted forms; a rejection becomes a usage error with the text
    // GrepSizeError gives.
    const std::optional<qint64> size = ParseGrepSize(text);
    if (!size) Fail(GrepSizeError(option, text));
    return *size;
}

QDateTime ParseDate(const QString& option, const QString& text)
{
    // The static is fixed on the first call, not at program start, so every relative date on the
    // command line is measured from the same instant.
    static const QDateTime now = QDateTime::currentDateTime(); // one "now" for every bound of the run
    const std::optional<QDateTime> dt = ParseGrepDate(text, now);
    if (!dt) Fail(GrepDateError(option, text));
    return *dt;
}

// Turns a comma-separated list of names into a set through the given name table, trimming each
// piece; e.g. "dir, size" for --return gives {rvDir, rvSize}. One unknown name fails the whole
// option and lists the accepted names.
template <typename Set, typename E>
Set ParseList(const QString& option, const QString& text,
              std::initializer_list<std::pair<const char*, E>> names)
{
    Set set;
    // Without this, an empty text would split into one empty piece that matches no name and would
    // fail.
    if (text.isEmpty()) return set;
    for (const QString& item : text.split(QLatin1Char(','))) {
        bool known = false;
        for (const auto& [name, member] : names)
            if (item.trimmed() == QLatin1String(name)) {
                set.insert(member);
                known = true;
            }
        if (!known) {
            QStringList accepted;
            for (const auto& name : names)
                accepted << QLatin1String(name.first);
            Fail(QStringLiteral("%1: unknown member \"%2\"; accepted: %3")
                     .arg(option, item, accepted.join(u", ")));
        }
    }
    return set;
}

// Writes records to stdout, each ended by a newline or by NUL under --null, with the text
// converted by EncodeFileName.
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
    // E.g. Tagged("FOUND", "/a/b") prints "FOUND", a tab, "/a/b" and the end character.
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
    // A 64 KiB fully buffered stdout; the buffer is static so it stays valid until the exit flush,
    // after main has returned.
    static char outBuffer[1 << 16];
    std::setvbuf(stdout, outBuffer, _IOFBF, sizeof outBuffer);

    // Arguments are decoded with DecodeFileName, the counterpart of the EncodeFileName used for
    // output.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << DecodeFileName(QByteArray(argv[i]));

    TFileGrep grep;
    // Synchronous unless --threaded turns this back on, in which case Start runs inside an event
    // loop below.
    grep.SetThreadedSearch(false);
    // The date-format options edit this copy; it is installed only after the whole command line
    // has parsed.
    TFormatSettings fs = FormatSettings();
    bool events = false, nul = false, paths = false, useIndex = false;
    // -1 means no limit; 0 cancels before the run begins.
    qint64 cancelAfter = -1;
    QStringList positional;
    try {
        for (qsizetype i = 0; i < args.size(); ++i) {
            const QString& a = args.at(i);
            // Advances i, so the main loop does not read the option's argument again. When the
            // argument is missing, the message shows the option with its argument name from
            // GrepOptions.
            auto value = [&]() -> QString {
                if (i + 1 >= args.size()) {
                    QString form = a;
                    for (const TGrepOption& o : GrepOptions())
                        if (a == QLatin1String(o.Name) && o.Arg)
                            form += QLatin1Char(' ') + QLatin1String(o.Arg);
                    Fail(QStringLiteral("%1: missing argument (%2)").arg(a, form));
                }
                return args.at(++i);
            };
            // ORs the flag into LookForDates, so several bounds combine, e.g. both a
            // modified-after and a modified-before bound.
            auto bound = [&](TGrepLookFor member, TGrepDateTime& target) {
                target.SetDateTime(ParseDate(a, value()));
                grep.SetLookForDates(grep.LookForDates() | member);
            };
            // Help and version end the run at once with status 0, whatever arguments follow.
            if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
                std::fputs(GrepHelpText().toLocal8Bit().constData(), stdout);
                return 0;
            } else if (a == QLatin1String("--version")) {
                std::puts(GrepVersionText().toLocal8Bit().constData());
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
                grep.SetMinSize(ParseSize(a, value()));
            else if (a == QLatin1String("--max-size"))
                grep.SetMaxSize(ParseSize(a, value()));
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
                // Exactly one UTF-16 unit is required; e.g. "" or "ab" is refused.
                if (d.size() != 1) Fail(QStringLiteral("--delimiter: \"%1\" is not one character").arg(d));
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
            else if (a == QLatin1String("--index"))
                useIndex = true;
            else if (a.startsWith(QLatin1String("--")) && a.size() > 2)
                Fail(QStringLiteral("unknown option %1 (voskgrep --help lists the options)").arg(a));
            else
                positional << a;
        }
        // The first positional is the ";"-separated folder list and the second is the masks.
        if (positional.size() != 2)
            Fail(QStringLiteral("expected FOLDERS and MASKS, got %1 argument(s) (voskgrep --help shows how)")
                     .arg(positional.size()));
    } catch (const TUsageError& e) {
        // Status 2 marks a usage error, apart from status 1 for a missing folder.
        std::fprintf(stderr, "voskgrep: %s\n", e.Message.toLocal8Bit().constData());
        return 2;
    }
    SetFormatSettings(fs);
    // A starting folder that does not exist is reported; the others are still searched.
    int status = 0;
    // Empty pieces are skipped. A folder that is missing sets status 1, but the whole list still
    // goes to SetDirs, and the search runs.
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
        // E.g. with --cancel-after 3, the third delivery raises deliveredCount to 3 and asks the
        // component to cancel.
        if (cancelAfter >= 0 && ++deliveredCount >= cancelAfter) g->Cancel();
    };
    // Without --events only found items are printed; with it every callback prints a tagged
    // record, so output can be parsed line by line (or by NUL).
    if (events) {
        grep.OnDirChange = [&](TFileGrep*, const QString& path) { out.Tagged("DIR", path); };
        grep.OnFileChange = [&](TFileGrep*, const QString& name) { out.Tagged("FILE", name); };
        grep.OnCancel = [&](TFileGrep*) { out.Word("CANCEL"); };
        grep.OnFinished = [&](TFileGrep*) { out.Word("FINISHED"); };
        grep.OnEnd = [&](TFileGrep*) { out.Word("END"); };
    }
    if (cancelAfter == 0) grep.Cancel(); // a cancel made before the run: it stops at its first abort test

    // A damaged or foreign cache file is dropped: the search reads the disk and the file is rebuilt.
    std::unique_ptr<TFolderIndex> index;
    // The index's change count right after loading; if it differs after the search, some folder
    // was read again and the index is saved.
    quint64 loaded = 0;
    if (useIndex) {
        // The component keeps a raw pointer, while main owns the index.
        index = std::make_unique<TFolderIndex>();
        LoadIndexFile(IndexFilePath(), *index);
        loaded = index->Changes();
        grep.SetFolderIndex(index.get());
    }

    // The QCoreApplication is created only for a threaded run; a synchronous Start needs no event
    // loop.
    if (grep.ThreadedSearch()) {
        // The run is handed to this thread's event loop; it quits when the run has ended.
        QCoreApplication app(argc, argv);
        // The caller's OnEnd (the END record under --events) runs first, so END is printed before
        // the loop quits.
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
    // Writes the buffered records out before the index is saved and before any message about it
    // reaches stderr.
    std::fflush(stdout);
    // Saved when the search read some folder again (the save merges with what other runs saved since).
    if (index && index->Changes() != loaded && !SaveIndexFile(IndexFilePath(), *index))
        std::fprintf(stderr, "voskgrep: %s: the index could not be saved\n",
                     QFile::encodeName(IndexFilePath()).constData());
    // A failed index save is reported but leaves the status unchanged: 0, or 1 if a folder was
    // missing.
    return status;
}
