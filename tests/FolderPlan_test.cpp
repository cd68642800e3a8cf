#include "convert/FolderPlan.h"

#include <gtest/gtest.h>

#include <iostream>

#include "KvFolder.h"
#include "TestFiles.h"

namespace konwpl {
namespace {

namespace fs = std::filesystem;
using namespace testing;

TEST(FolderPlanDump, Dump) {
    for (const Edition edition : {Edition::Standard, Edition::Export}) {
        TempDir temp;
        WriteKvFolder(temp.path(), edition, PlCharset::Mazovia);
        const FolderPlan plan =
            PlanFolder({temp.path(), {}, PlCharset::Win1250, Edition::Standard});
        for (const FolderEntry& e : plan.entries) {
            std::cout << e.name << " " << (e.type ? TypeName(*e.type) : "-") << " "
                      << (e.edition ? (*e.edition == Edition::Export ? "E" : "S") : "-") << " "
                      << EncodingName(e.encoding.encoding) << " " << ActionName(e.action) << " "
                      << e.reason << "\n";
        }
    }
}

}  // namespace
}  // namespace konwpl
