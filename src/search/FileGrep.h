// The search component: a caller fills the search request (the properties), calls Start, and receives one
// found string for every folder entry that passes all filters, through OnFound, the OutStringList model
// and the internal found list.
//
// The run always executes on the thread that owns the component (the main thread). With ThreadedSearch
// on, Start returns at once and a TSearchThread hands the run to the main thread's event loop.
#pragma once

#include "DocumentText.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QStringListModel>
#include <QThread>

#include <functional>
#include <initializer_list>
#include <memory>

// A small set of the members of an enumeration whose values are 0, 1, 2 ... (at most 32 members).
template <typename E> class TEnumSet
{
public:
    constexpr TEnumSet() = default;
    constexpr TEnumSet(std::initializer_list<E> members)
    {
        for (E m : members)
            FBits |= Bit(m);
    }
    constexpr bool contains(E m) const { return (FBits & Bit(m)) != 0; }
    constexpr bool isEmpty() const { return FBits == 0; }
    constexpr TEnumSet& insert(E m)
    {
        FBits |= Bit(m);
        return *this;
    }
    constexpr TEnumSet& remove(E m)
    {
        FBits &= ~Bit(m);
        return *this;
    }
    constexpr TEnumSet& setFlag(E m, bool on = true) { return on ? insert(m) : remove(m); }
    constexpr TEnumSet operator|(TEnumSet o) const { return FromBits(FBits | o.FBits); }
    constexpr TEnumSet operator|(E m) const { return FromBits(FBits | Bit(m)); }
    constexpr TEnumSet operator-(E m) const { return FromBits(FBits & ~Bit(m)); }
    constexpr TEnumSet& operator|=(TEnumSet o)
    {
        FBits |= o.FBits;
        return *this;
    }
    constexpr TEnumSet& operator|=(E m) { return insert(m); }
    constexpr bool operator==(const TEnumSet&) const = default;
    constexpr quint32 bits() const { return FBits; }
    static constexpr TEnumSet FromBits(quint32 bits)
    {
        TEnumSet s;
        s.FBits = bits;
        return s;
    }

private:
    static constexpr quint32 Bit(E m) { return quint32(1) << static_cast<int>(m); }
    quint32 FBits = 0;
};

enum TFileGrepAttribute
{
    fmReadOnly,
    fmArchive,
    fmAnyfile,
    fmSystem,
    fmHidden
};
enum TGrepReturnValue
{
    rvDir,
    rvFilename,
    rvAttr,
    rvSize,
    rvCreateDate,
    rvLastAccessDate,
    rvLastModifiedDate
};
enum TGrepLookFor
{
    lfCreateAfter,
    lfCreateBefore,
    lfAccessedAfter,
    lfAccessedBefore,
    lfModifiedAfter,
    lfModifiedBefore
};
enum TThreadPriority
{
    tpIdle,
    tpLowest,
    tpLower,
    tpNormal,
    tpHigher,
    tpHighest,
    tpTimeCritical
};

using TFileGrepAttributes = TEnumSet<TFileGrepAttribute>;
using TGrepReturnValues = TEnumSet<TGrepReturnValue>;
using TGrepLookFors = TEnumSet<TGrepLookFor>;

// Attribute bits of one entry (the platform's attribute values).
enum TEntryAttribute : int
{
    faReadOnly = 1,
    faHidden = 2,
    faSysFile = 4,
    faVolumeID = 8,
    faDirectory = 16,
    faArchive = 32,
    faAnyFile = 63
};

// One local date-time, 1 January 1990 00:00:00 when new. A value whose fields do not form a valid
// date-time counts as no bound.
class TGrepDateTime
{
public:
    TGrepDateTime() = default;
    explicit TGrepDateTime(const QDateTime& local) { SetDateTime(local); }

    int Day() const { return FDay; }
    int Month() const { return FMonth; }
    int Year() const { return FYear; }
    int Hour() const { return FHour; }
    int Minute() const { return FMinute; }
    int Second() const { return FSecond; }
    int MSec() const { return FMSec; }
    void SetDay(int v) { FDay = v; }
    void SetMonth(int v) { FMonth = v; }
    void SetYear(int v) { FYear = v; }
    void SetHour(int v) { FHour = v; }
    void SetMinute(int v) { FMinute = v; }
    void SetSecond(int v) { FSecond = v; }
    void SetMSec(int v) { FMSec = v; }

    // The local date-time of the fields; invalid when they do not form one.
    QDateTime DateTime() const;
    void SetDateTime(const QDateTime& local);
    bool operator==(const TGrepDateTime&) const = default;

private:
    int FDay = 1, FMonth = 1, FYear = 1990, FHour = 0, FMinute = 0, FSecond = 0, FMSec = 0;
};

class TFileGrep;
class TFolderIndex;

// The facts of the entry a found string reports, as the search read them (before any text was made of
// them). A handler that needs values rather than text reads them here instead of parsing the string.
struct TFoundFacts
{
    QStringView Dir;  // the folder, with its trailing "/" (as in the found string)
    QStringView Name; // the entry's name
    qint64 Size = 0;  // bytes
    qint64 CreatedMs = 0, AccessedMs = 0, ModifiedMs = 0; // ms since the epoch (UTC)
    int Attributes = 0;                                   // TEntryAttribute bits
};

// Hands one run of its component to the main thread's event loop and waits for it; ends itself when the
// run returns. It touches nothing of the component but the queued call.
class TSearchThread : public QThread
{
    Q_OBJECT
public:
    explicit TSearchThread(TFileGrep* grep);
    ~TSearchThread() override;
    // Forgets the component (it is being destroyed); the queued run is then dropped.
    void Detach();

protected:
    void run() override;

private:
    TFileGrep* FGrep; // guarded by a lock shared with the component's destructor
};

class TFileGrep : public QObject
{
    Q_OBJECT
public:
    using TGrepFoundEvent = std::function<void(TFileGrep* sender, const QString& found)>;
    using TGrepFileChangeEvent = std::function<void(TFileGrep* sender, const QString& name)>;
    using TNotifyEvent = std::function<void(TFileGrep* sender)>;

    explicit TFileGrep(QObject* owner = nullptr);
    ~TFileGrep() override;

    // --- the search request ---
    const QString& Dirs() const { return FDirs; }
    void SetDirs(const QString& v) { FDirs = v; }
    const QString& FileMasks() const { return FFileMasks; }
    void SetFileMasks(const QString& v) { FFileMasks = v; }
    bool RecurseSubDirs() const { return FRecurseSubDirs; }
    void SetRecurseSubDirs(bool v) { FRecurseSubDirs = v; }
    TFileGrepAttributes Attributes() const { return FAttributes; }
    void SetAttributes(TFileGrepAttributes v) { FAttributes = v; }
    qint64 MinSize() const { return FMinSize; }
    void SetMinSize(qint64 v) { FMinSize = v; }
    qint64 MaxSize() const { return FMaxSize; } // 0: no upper bound
    void SetMaxSize(qint64 v) { FMaxSize = v; }
    TGrepLookFors LookForDates() const { return FLookForDates; }
    void SetLookForDates(TGrepLookFors v) { FLookForDates = v; }

    // The six date bounds; the setters copy the value into the component's own object.
    TGrepDateTime& CreatedAfter() { return FCreatedAfter; }
    TGrepDateTime& CreatedBefore() { return FCreatedBefore; }
    TGrepDateTime& AccessedAfter() { return FAccessedAfter; }
    TGrepDateTime& AccessedBefore() { return FAccessedBefore; }
    TGrepDateTime& ModifiedAfter() { return FModifiedAfter; }
    TGrepDateTime& ModifiedBefore() { return FModifiedBefore; }
    void SetCreatedAfter(const TGrepDateTime& v) { FCreatedAfter = v; }
    void SetCreatedBefore(const TGrepDateTime& v) { FCreatedBefore = v; }
    void SetAccessedAfter(const TGrepDateTime& v) { FAccessedAfter = v; }
    void SetAccessedBefore(const TGrepDateTime& v) { FAccessedBefore = v; }
    void SetModifiedAfter(const TGrepDateTime& v) { FModifiedAfter = v; }
    void SetModifiedBefore(const TGrepDateTime& v) { FModifiedBefore = v; }

    const QString& Content() const { return FContent; }
    void SetContent(const QString& v) { FContent = v; }
    bool CaseSensitiveContent() const { return FCaseSensitiveContent; }
    void SetCaseSensitiveContent(bool v) { FCaseSensitiveContent = v; }
    // The content test of a PDF, OpenDocument or Office Open XML file looks at its text (off: its bytes).
    bool SearchDocuments() const { return FSearchDocuments; }
    void SetSearchDocuments(bool v) { FSearchDocuments = v; }
    // Content and names are compared with case and accents ignored (TextFold), and plain files are read
    // as text in their encoding; `CaseSensitiveContent` then has no effect.
    bool IgnoreAccents() const { return FIgnoreAccents; }
    void SetIgnoreAccents(bool v) { FIgnoreAccents = v; }
    // The bounds of reading one document (its time above all); the defaults unless set.
    void SetDocumentLimits(const TExtractLimits& v) { FDocumentLimits = v; }
    TGrepReturnValues ReturnValues() const { return FReturnValues; }
    void SetReturnValues(TGrepReturnValues v) { FReturnValues = v; }
    QChar ReturnDelimiter() const { return FReturnDelimiter; }
    void SetReturnDelimiter(QChar v) { FReturnDelimiter = v; }
    bool ShortDates() const { return FShortDates; }
    void SetShortDates(bool v) { FShortDates = v; }
    bool InternalFoundList() const { return FInternalFoundList; }
    void SetInternalFoundList(bool v) { FInternalFoundList = v; }
    // Every found string is also appended to this model's rows; forgotten when the model is destroyed.
    QStringListModel* OutStringList() const { return FOutStringList.data(); }
    void SetOutStringList(QStringListModel* v) { FOutStringList = v; }
    bool ThreadedSearch() const { return FThreadedSearch; }
    void SetThreadedSearch(bool v) { FThreadedSearch = v; }
    TThreadPriority ThreadPriority() const { return FThreadPriority; }
    void SetThreadPriority(TThreadPriority v); // also applied to a running search thread
    int Tag() const { return FTag; }
    void SetTag(int v) { FTag = v; }
    // The index the search takes folder listings from where they are known to be current, and records
    // the listings it reads in; null (the default): every folder is read from the disk. Not owned; it
    // must outlive the runs that use it. The found strings and events are the same either way.
    class TFolderIndex* FolderIndex() const { return FFolderIndex; }
    void SetFolderIndex(class TFolderIndex* v) { FFolderIndex = v; }

    // --- events (each optional) ---
    TGrepFoundEvent OnFound;
    TGrepFileChangeEvent OnDirChange;  // folder path with its trailing "/", on entering it
    TGrepFileChangeEvent OnFileChange; // bare entry name, before any test
    TNotifyEvent OnFinished;
    TNotifyEvent OnCancel;
    TNotifyEvent OnEnd;

    // --- operations ---
    // Begins a search; does nothing while a search of this component runs. Clears the found list first.
    void Start();
    // Requests the running search (or, when none runs, the next one) to stop at its next abort test.
    void Cancel();
    // The found strings of the last search.
    const QStringList& FoundList() const { return FFoundList; }
    // The facts of the entry being reported: set only while OnFound runs, null at any other time.
    const TFoundFacts* FoundFacts() const { return FFoundFacts; }
    // True from Start until the run has ended (OnEnd fired).
    bool Running() const { return FRunning || FSearchThread; }
    // The running search thread, or null.
    TSearchThread* SearchThread() const { return FSearchThread.data(); }

    // How many folder listings a search reads ahead of its walk, on helper threads, for every component
    // (64 by default); 0 reads every folder on the walking thread.
    static void SetReadAheadFolders(int folders);
    static int ReadAheadFolders();

    // Performs one run now (what Start does directly, or what the search thread hands over). An
    // exception thrown by an event handler ends the run (the component is idle again) and is passed on.
    void Execute();

private:
    friend class TGrepWalker;
    bool Aborted() const;
    // Lets the search thread end and forgets it.
    void ReleaseSearchThread();

    QString FDirs, FFileMasks;
    bool FRecurseSubDirs = true;
    TFileGrepAttributes FAttributes{fmAnyfile};
    qint64 FMinSize = 0, FMaxSize = 0;
    TGrepLookFors FLookForDates;
    TGrepDateTime FCreatedAfter, FCreatedBefore, FAccessedAfter, FAccessedBefore, FModifiedAfter,
        FModifiedBefore;
    QString FContent;
    bool FCaseSensitiveContent = true;
    bool FSearchDocuments = false, FIgnoreAccents = false;
    TExtractLimits FDocumentLimits;
    TGrepReturnValues FReturnValues{rvDir, rvFilename};
    QChar FReturnDelimiter = QLatin1Char(';');
    bool FShortDates = false;
    bool FInternalFoundList = true;
    QPointer<QStringListModel> FOutStringList;
    bool FThreadedSearch = true;
    TThreadPriority FThreadPriority = tpIdle;
    int FTag = 0;
    class TFolderIndex* FFolderIndex = nullptr;

    QStringList FFoundList;
    const TFoundFacts* FFoundFacts = nullptr;
    bool FCancel = false;
    bool FRunning = false;
    QPointer<TSearchThread> FSearchThread;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};
