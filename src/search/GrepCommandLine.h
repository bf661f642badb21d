// The words of voskgrep: its options table (one source for --help and the manual page) and the readers
// of the values people type (sizes with units, dates absolute or relative to now).
#pragma once

#include <QDateTime>
#include <QString>

#include <optional>
#include <span>

// One option as the help and the manual show it. `Arg` is the name of its value (null: a switch).
struct TGrepOption
{
    const char* Name;
    const char* Arg;
    const char* Text;
    bool Common; // shown first, under "Common options"
};

// Every option voskgrep accepts, in the order the help shows each group.
std::span<const TGrepOption> GrepOptions();

// The version text printed by --version: "voskgrep <version>".
QString GrepVersionText();
// The --help text: usage line, what the program does, the common options, the others, examples, exit
// status. Lines stay within 100 columns.
QString GrepHelpText();
// The same content as a manual page (roff, section 1), dated `date`.
QString GrepManPage(const QDate& date);

// A size in bytes: a plain number is bytes; a number (decimal point allowed) followed by K, M, G or T
// (powers of 1024, any letter case, optionally followed by "B" or "iB") is scaled. Empty when the
// text is none of these, negative, or beyond 64 bits.
std::optional<qint64> ParseGrepSize(const QString& text);
// A bound date: "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" or "YYYY-MM-DD HH:MM:SS.zzz" in local time, or a
// whole number of hours, days or weeks before `now` ("12h", "7d", "2w"). Empty when the text is none
// of these.
std::optional<QDateTime> ParseGrepDate(const QString& text, const QDateTime& now);

// The one-line messages of a refused value: what was given and what is accepted.
QString GrepSizeError(const QString& option, const QString& text);
QString GrepDateError(const QString& option, const QString& text);
