#pragma once

#include <QByteArrayList>

namespace tandril::test {

// The names the system keeps for this process's threads (/proc/self/task/*/comm), and the calling one's.
QByteArrayList threadNames();
QByteArray currentThreadName();

} // namespace tandril::test
