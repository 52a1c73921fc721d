// The test executables' precompiled headers (with the libraries' set): Qt Test and GoogleTest.
#pragma once
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
