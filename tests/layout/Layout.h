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

#endif
