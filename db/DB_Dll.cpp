#include "db/DB_Dll.h"

namespace db {

DB_Dll::DB_Dll() : gCnn(std::make_unique<ado::Connection>()) {}

DB_Dll::~DB_Dll() = default;

}  // namespace db
