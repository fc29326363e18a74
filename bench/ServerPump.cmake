# The loopback game server, run in the benchmark's own process.
target_link_libraries(ServerPump PRIVATE zandrel_test_server)
