// SPDX-License-Identifier: MIT
#pragma once
// A window's control as the tests reach it: by the object name it carries.
// A control missing under that name ends the test run with its name.

#include <QObject>
#include <QString>
#include <QtGlobal>

namespace pelorin::testing {

template <typename T>
T* Named(const QObject* parent, const char* name) {
  T* child = parent->findChild<T*>(QString::fromLatin1(name));
  if (child == nullptr) qFatal("no %s named %s", T::staticMetaObject.className(), name);
  return child;
}

}  // namespace pelorin::testing
