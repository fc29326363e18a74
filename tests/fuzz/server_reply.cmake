# Server replies: the text the queue hands over and every reader of it. The
# reader is compiled in here so that the fuzzer sees its coverage.
zandrel_fuzz(fuzz_server_reply
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FuzzServerReply.cpp ${CMAKE_SOURCE_DIR}/src/server/ServerReply.cpp
  LIBS nlohmann_json::nlohmann_json)
target_include_directories(fuzz_server_reply PRIVATE ${CMAKE_SOURCE_DIR}/src)
