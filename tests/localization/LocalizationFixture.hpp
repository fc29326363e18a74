/*
 * Gives localization tests a known text table and a private store for the language choice. SetUp
 * hands the store to Localization and then loads the table, and TearDown undoes both because that
 * state is static. The table's odd records, such as a missing cell, a blank id or a repeated id,
 * each back an expected result in the tests, so a changed cell changes what they must expect.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../runtime_store/TempDir.hpp"
#include "quorvengine/Localization.hpp"
#include "runtime/store/KeyValueStore.hpp"

// A small text table with each kind of cell, and a store of its own on a
// temporary file for the choice of language.
inline const char* kFixtureTable = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<data-set xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
  <TranslationData>
    <ID>vtStr000</ID>
    <English>English</English><Cantonese>中文</Cantonese><Indonesian>Bahasa Indonesia</Indonesian>
    <Khmer>ភាសាខ្មែរ</Khmer><Korean>한국어</Korean><Malaysian>Bahasa Melayu</Malaysian>
    <Thai>ไทย</Thai><Vietnamese>Tiếng Việt</Vietnamese>
  </TranslationData>
  <TranslationData>
    <ID>vtStr010</ID>
    <English>Hello</English><Cantonese>你好</Cantonese><Indonesian>Halo</Indonesian>
    <Korean>안녕</Korean><Malaysian>Helo</Malaysian>
    <Thai>MISSING TEXT</Thai><Vietnamese>Xin chào</Vietnamese>
  </TranslationData>
  <TranslationData>
    <English>orphan</English>
  </TranslationData>
  <TranslationData>
    <ID>  </ID>
    <English>blank id</English>
  </TranslationData>
  <TranslationData>
    <ID>vtStr011</ID>
    <English>first</English>
  </TranslationData>
  <TranslationData>
    <ID> vtStr011 </ID>
    <English>second</English>
  </TranslationData>
  <TranslationData>
    <ID>vtStr012</ID>
    <English>
       a&#8203;b &amp; <![CDATA[<c>]]>
    </English>
  </TranslationData>
  <TranslationData>
    <ID>vtStr123</ID>
    <English>Day %(day)d</English><Korean>%(day)d일째</Korean><Thai>วันที่ %(day)d</Thai>
  </TranslationData>
</data-set>
)";

// LprintfTest.cpp uses this class too, so test names must stay distinct across both files if they
// are linked into one program.
class LocalizationTest : public ::testing::Test {
protected:
    void SetUp() override {
        store = std::make_unique<rt::KeyValueStore>(dir.file("stores.sqlite"));
        zandrel::Localization::setStore(store.get());
        zandrel::Localization::loadFromString(kFixtureTable, "fixture.xml");
    }
    void TearDown() override {
        // The pointer is withdrawn while the store still exists; the member is destroyed only
        // after TearDown.
        zandrel::Localization::setStore(nullptr);
        zandrel::Localization::reset();
    }
    // Restarts the game's reading of the table, as at the next start.
    void reload() { zandrel::Localization::loadFromString(kFixtureTable, "fixture.xml"); }

    // Members are destroyed in reverse order, so the store goes before the directory that holds
    // its file.
    TempDir dir;
    std::unique_ptr<rt::KeyValueStore> store;
};
