#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "../achievements/ReportServer.hpp"
#include "GameSettings.hpp"

// One loopback server for a test program, with these accounts; the game's
// client is pointed at it before its first use, and `slot` names it while it runs.
class ReportServerEnvironment : public ::testing::Environment {
public:
    ReportServerEnvironment(std::vector<zandrel::testserver::Account> accounts, zandrel::testing::ReportServer*& slot)
        : _accounts(std::move(accounts)), _slot(slot) {}

    void SetUp() override {
        _server = std::make_unique<zandrel::testing::ReportServer>(_accounts);
        _slot = _server.get();
        zandrel::GameSettings settings = zandrel::GameSettings::current();
        settings.serverUrl = _server->baseUrl();
        settings.caFile = zandrel::testing::ReportPki::get().caFile;
        settings.signSalt = zandrel::testing::TEST_SALT;
        settings.signSeparator = zandrel::testing::TEST_SEPARATOR;
        zandrel::GameSettings::setCurrent(settings);
    }
    void TearDown() override {
        _slot = nullptr;
        _server.reset();
    }

private:
    std::vector<zandrel::testserver::Account> _accounts;
    zandrel::testing::ReportServer*& _slot;
    std::unique_ptr<zandrel::testing::ReportServer> _server;
};
