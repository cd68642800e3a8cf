// What one press of a type button does to a file: decided from the type code and the edition in
// one place, then carried in the file's plan to every step after it (the questions, the
// operation that writes the file, the report).
#pragma once

#include "records/REKORDY.h"

namespace konwpl {

enum class OperationKind {
    Copy,       // tdNone: the bytes as they are, into another folder
    WholeText,  // tdCalyPlik: the Polish letters of the whole file, its line breaks as CR LF
    Records,    // a type with a layout: the text fields of every whole record
    None,       // no converter (tdMagazynID, tdNumXXXX, codes above 21): the file is refused
};

// The copy and the whole text count the bytes they write; the record engine counts records.
constexpr bool CountsBytes(OperationKind kind) {
    return kind == OperationKind::Copy || kind == OperationKind::WholeText;
}

struct Operation {
    OperationKind kind = OperationKind::None;
    TTypDokumentu type = tdNone;           // the type chosen
    Edition edition = Edition::Standard;   // and its edition
    const RecordLayout* layout = nullptr;  // Records only

    // Whether the Polish letters of the file are converted: the whole text or its records.
    bool Converts() const {
        return kind == OperationKind::WholeText || kind == OperationKind::Records;
    }
};

// The operation of `type` in `edition`.
inline Operation OperationOf(TTypDokumentu type, Edition edition) {
    if (type == tdNone) {
        return {OperationKind::Copy, type, edition, nullptr};
    }
    if (type == tdCalyPlik) {
        return {OperationKind::WholeText, type, edition, nullptr};
    }
    if (const RecordLayout* layout = LayoutFor(type, edition)) {
        return {OperationKind::Records, type, edition, layout};
    }
    return {OperationKind::None, type, edition, nullptr};
}

}  // namespace konwpl
