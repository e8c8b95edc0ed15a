// Every XML exchange file the tests of this program read (the exported
// folders of the round trips among them) is read both by the fast rows and by
// Qt's stream reader; a difference fails that read, and the run fails unless
// some files were read the fast way and none differed.

#include "exchange/RowsetXml.h"

#include <gtest/gtest.h>

namespace {

class FastRowsCrossCheck : public ::testing::Environment {
public:
    void SetUp() override { qhs::exchange::setRowsetXmlCrossCheck(true); }
    void TearDown() override
    {
        qhs::exchange::setRowsetXmlCrossCheck(false);
        const qhs::exchange::CrossCheckCounts n = qhs::exchange::rowsetXmlCrossCheckCounts();
        EXPECT_EQ(n.differed, 0);
        // A filtered run may read no XML file at all; a full one reads dozens.
        if (::testing::GTEST_FLAG(filter) == "*")
            EXPECT_GT(n.agreed, 0);
    }
};

::testing::Environment* const crossCheck = ::testing::AddGlobalTestEnvironment(new FastRowsCrossCheck);

}  // namespace
