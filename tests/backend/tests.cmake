# The real discovery broadcast, inside a network namespace of the test's own so
# that nothing reaches the machine's network.
add_test(NAME discovery_broadcast_in_netns
  COMMAND unshare -n sh -c "ip link set lo up && ip route add default dev lo && QUELVAR_IN_NETNS=1 exec $<TARGET_FILE:quelvar_tests> --gtest_filter=DiscoveryBroadcast.*")

# The same without a default route, where the limited broadcast cannot be sent:
# a veth pair whose first end has an address and a broadcast address, nothing else.
set(_quelvar_veth "ip link set lo up && ip link add qd0 type veth peer name qd1 && ip addr add 10.78.0.1/24 brd + dev qd0 && ip link set qd0 up && ip link set qd1 up")
add_test(NAME discovery_without_gateway_in_netns
  COMMAND unshare -n sh -c "${_quelvar_veth} && QUELVAR_IN_NETNS=no-gateway exec $<TARGET_FILE:quelvar_tests> --gtest_filter=DiscoveryWithoutGateway.*")

# With a default route as well, the request reaches the backend twice, once to
# the limited broadcast address and once to the interface's own.
add_test(NAME discovery_both_broadcasts_in_netns
  COMMAND unshare -n sh -c "${_quelvar_veth} && ip route add default dev qd0 && QUELVAR_IN_NETNS=both-broadcasts exec $<TARGET_FILE:quelvar_tests> --gtest_filter=DiscoveryBothBroadcasts.*")
