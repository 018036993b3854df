// Reading tables of a checked Access file through libmdb: libmdb finds the
// data pages and splits rows into fields; the field bytes are turned into
// text here, independent of the process locale (numbers always with a point).
#pragma once

#include "MdbCheck.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mdbtable {

// One field of a row: NULL, or its text.
using Field = std::optional<QString>;

class Database {
public:
    // Reads and checks the file (header, catalog); throws CComError.
    explicit Database(const std::filesystem::path &path);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Calls onRow for every row of the table in table order with the named
    // columns' fields (same order as columns). onRow returning false stops.
    // The table and columns are checked first. Throws CComError.
    void Scan(const std::string &table, const std::vector<const char *> &columns,
              const std::function<bool(std::vector<Field> &)> &onRow);

    // As Scan, but only the first column is converted for every row; the
    // others are converted when wanted(first) says so (else left empty).
    void ScanFiltered(const std::string &table, const std::vector<const char *> &columns,
                      const std::function<bool(const Field &first)> &wanted,
                      const std::function<void(std::vector<Field> &)> &onRow);

private:
    std::vector<std::uint8_t> m_file;
    void *m_mdb = nullptr;  // MdbHandle
};

// The text of a stored value of the given Jet column type: Jet 4 text
// (UCS-2 or compressed) as is, numbers in the invariant form ("5.5", "-3.5").
QString ValueText(std::uint8_t type, const std::uint8_t *bytes, std::size_t size, int scale);

}  // namespace mdbtable
