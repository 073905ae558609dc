// Checks a record's layout against the one the platforms' own headers give
// on 32-bit x86: each field at its byte offset, and the record's size.
#ifndef NUV_TESTS_LAYOUT_H
#define NUV_TESTS_LAYOUT_H

#include <cstddef>
#include <gtest/gtest.h>
#include <initializer_list>

struct FieldAt {
    const char* name;
    size_t offset;
    size_t expected;
};

#define NUV_FIELD(record, field, expected)                                                         \
    FieldAt {                                                                                      \
#field, offsetof(record, field), expected                                                  \
    }

inline void ExpectLayout(size_t size, size_t expectedSize, std::initializer_list<FieldAt> fields) {
    for (const FieldAt& field : fields)
        EXPECT_EQ(field.offset, field.expected) << field.name;
    EXPECT_EQ(size, expectedSize) << "size";
}

// A thread record: the thread's id, the jump buffer Nuv_ThreadExit returns
// through, the thread function and its argument, each 32-bit but the buffer.
template <typename Record> void ExpectThreadRecordLayout() {
    const size_t jump = sizeof(Record::jumpbuf);
    ExpectLayout(sizeof(Record), 4 + jump + 8,
                 {NUV_FIELD(Record, thread, 0), NUV_FIELD(Record, jumpbuf, 4),
                  NUV_FIELD(Record, func, 4 + jump), NUV_FIELD(Record, arg, 8 + jump)});
}

#endif
