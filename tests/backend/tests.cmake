# The real discovery broadcast, inside a network namespace of the test's own so
# that nothing reaches the machine's network.
add_test(NAME discovery_broadcast_in_netns
  COMMAND unshare -n sh -c "ip link set lo up && ip route add default dev lo && QUELVAR_IN_NETNS=1 exec $<TARGET_FILE:quelvar_tests> --gtest_filter=DiscoveryBroadcast.*")
