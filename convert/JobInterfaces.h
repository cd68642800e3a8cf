// What the conversion jobs need from the front end that runs them: a way to ask the user, the
// conversion of one text value with the encodings the user has chosen, and a way to follow a
// batch and stop it. The window, the command-line tool and the tests each implement them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "charset/PlLetters.h"
#include "convert/Operation.h"
#include "convert/Sha256.h"

namespace konwpl {

enum class DialogIcon { Warning, Error, Question };
enum class DialogButtons { Ok, YesNo };
enum class DialogAnswer { Ok, Yes, No };

// What a question is about: its caption, icon, buttons and default, and which answer given in
// advance (konwpl-cli's --yes, --replace-backup, --force) says Yes to it, stand in its row of
// kDialogForms (convert/Questions.h), one row for each topic, in this order.
enum class DialogTopic {
    Message,        // an OK box: an error or a refusal
    NoConverter,    // an OK box: the type has no converter
    Overwrite,      // "Plik ... już istnieje!": replace a file in the destination folder
    RecordSize,     // the size is not a whole number of records
    ReplaceBackup,  // an older backup exists: its Yes gives up the unconverted copy kept there
    Doubt,          // the file does not look like what was chosen (its type or its encoding)
    BackupSource,   // a backup (NAMEtemp08) chosen as a source into another folder
    Restore,        // the window's undo: the originals put back from their backups over the
                    // converted files (konwpl-cli's restore is asked for by its command alone)
    ReadOnly,       // the file to be replaced is read-only: its Yes replaces it all the same
};

// A modal question or message. Texts are UTF-8 and break their lines with a single carriage
// return. A Yes/No question has no other answer than Yes or No, and No is the safe one. The
// conversion jobs ask through AskAbout (convert/Questions.h), in the form of the topic's row.
class UserDialog {
public:
    virtual ~UserDialog() = default;
    virtual DialogAnswer Ask(const std::string& text, const std::string& caption, DialogIcon icon,
                             DialogButtons buttons, DialogTopic topic) = 0;
};

struct EncodingPair {
    PlCharset from;
    PlCharset to;
};

// Converts one text value in place with the encodings chosen at the moment of the call; the
// front end reads its choice anew every time, so nothing has to put a choice into force. The
// length of the text never changes.
class ConvertText {
public:
    virtual ~ConvertText() = default;
    virtual void Convert(std::span<std::uint8_t> text) = 0;
    // Converts each of the text values of one record, which the record engine hands over at
    // once, with the encodings chosen at the moment of the call: a front end whose choice costs
    // something to read reads it once for them all.
    virtual void Convert(TextValues texts) {
        for (const std::span<std::uint8_t> text : texts) {
            Convert(text);
        }
    }
    // The encodings a text value would be converted from and to at this moment.
    virtual EncodingPair Chosen() const = 0;
};

// A conversion with one pair of encodings for a whole run, for a front end whose choice cannot
// change while a batch runs (konwpl-cli, the benchmarks): one table serves every text value.
class FixedConversion : public ConvertText {
public:
    FixedConversion(PlCharset from, PlCharset to)
        : encodings_{from, to}, table_(TranslationFor(from, to)) {}
    void Convert(std::span<std::uint8_t> text) override { Translate(table_, text); }
    void Convert(TextValues texts) override {
        for (const std::span<std::uint8_t> text : texts) {
            Translate(table_, text);
        }
    }
    EncodingPair Chosen() const override { return encodings_; }

private:
    EncodingPair encodings_;
    const TranslationTable& table_;
};

// What became of one file of a batch.
enum class FileOutcome {
    Converted,  // the record engine or the whole-text conversion wrote it
    Copied,     // copied without conversion
    Skipped,    // a question answered No, or the same-folder copy refused
    Refused,    // no converter for the type code, or not a file that can be converted
};

struct FileReport {
    FileReport() = default;
    FileReport(std::filesystem::path file, FileOutcome what)
        : source(std::move(file)), outcome(what) {}

    std::filesystem::path source;
    FileOutcome outcome = FileOutcome::Skipped;
    std::filesystem::path destination;  // the file written, when one was
    // The operation of the file's plan, once it had one; it tells what `records` counts.
    OperationKind operation = OperationKind::None;
    bool inPlace = false;  // written over its source, the unconverted file kept as its backup
    // Records converted; bytes written where the operation counts bytes (CountsBytes).
    std::uint64_t records = 0;
    std::uint64_t droppedBytes = 0;  // bytes after the last whole record, left out
    // The SHA-256 of the whole source and of what was written, when the request asked for them
    // and the file was written.
    std::optional<Sha256Digest> sourceDigest;
    std::optional<Sha256Digest> writtenDigest;
};

struct BatchReport {
    std::vector<FileReport> files;  // every file handled, in order
    bool stopped = false;           // the front end stopped the batch before its end
};

// Follows a batch as it runs and lets the front end stop it. Every call comes on the thread
// that runs the batch; each has a default that does nothing.
class BatchProgress {
public:
    virtual ~BatchProgress() = default;
    // File `index` (from 0) of `count` begins; `bytes` is its size.
    virtual void FileStarted(std::size_t /*index*/, std::size_t /*count*/,
                             const std::filesystem::path& /*source*/, std::uint64_t /*bytes*/) {}
    // `done` bytes of the current file have been read. False stops the batch: the file being
    // written is left as it was, the files done stay done.
    virtual bool KeepGoing(std::uint64_t /*done*/) { return true; }
    // A file has been handled, whatever became of it.
    virtual void FileDone(const FileReport& /*report*/) {}
};

// Raised inside the conversion jobs when KeepGoing says no; RunBatch takes it and ends the batch.
struct BatchStopped {};

}  // namespace konwpl
