# End-to-end runs of the game binary, headless, checked by their printed lines and captures.
add_executable(png_check ${CMAKE_CURRENT_SOURCE_DIR}/e2e/png_check.cpp)
target_link_libraries(png_check PRIVATE zivra_core)

set(E2E_SHOTS "${ZIVRA_GAME_DIR}/shots")
function(add_shot_test name mode)
  add_test(NAME e2e_${name}
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/run_shot.sh $<TARGET_FILE:game> $<TARGET_FILE:png_check> ${E2E_SHOTS} ${mode} ${ARGN})
  # Each run keeps a profile of its own, never the player's.
  set_tests_properties(e2e_${name} PROPERTIES TIMEOUT 300
    ENVIRONMENT "XDG_DATA_HOME=${CMAKE_BINARY_DIR}/testdata/e2e_${name}")
endfunction()

add_shot_test(splash splash "count:1:^SHOT_SAVED " "expect:^SHOT_SAVED splash 1280x720$" png:splash)
add_shot_test(lobby lobby "expect:^SHOT_SAVED lobby 1280x720$" png:lobby)
add_shot_test(map map "expect:^SHOT_SAVED map 1280x720$" png:map)
add_shot_test(select select "expect:^SHOT_SAVED select 1280x720$" png:select)
add_shot_test(fallthrough no_such_mode_xyz "count:1:^SHOT_SAVED " "expect:^SHOT_SAVED no_such_mode_xyz 1280x720$" png:no_such_mode_xyz)
add_shot_test(economy economy
  "expect:^ECON shop coins 2000 -> 1100 owned=true$"
  "expect:^ECON shop double-purchase coins=1100 "
  "expect:^ECON gems 500 -> 380 owned=true$"
  "expect:^ECON overprice coins 1100 -> 1100 owned=false "
  "expect:^ECON mission coins 1100 -> 1250 claimed=1 "
  "expect:^ECON tier coins 1250 -> 1450 claimed=1 "
  "expect:^ECON tier2 item owned=true$"
  "expect:^ECON tier6 locked claim owned=false "
  "expect:^ECON xp level 12 -> 14 xp=100$"
  "expect:^ECON rank 0 -> 84$"
  "expect:^ECON ladder rows=8 player_position=[1-8] player_pts=84 "
  "absent:^SHOT_SAVED")
add_shot_test(savecheck savecheck "expect:level_ok=true coins_ok=true name_ok=true$" "expect:^SAVECHECK exists_after=true bytes=[1-9]")

# Two runs in a row on one profile: what the first stores, the second loads.
add_shot_test(persist_a persistA
  "expect:^PA coins=4000 gems=300 owned=\\[\"skin_vanto\", \"skin_rifle\"\\] mclaim=\\[1, 0, 0, 0, 0\\] bp=\\[1, 0, 0, 0, 0, 0\\] level=13 xp=100 rank=70 ")
add_shot_test(persist_b persistB
  "expect:^PB loaded coins=4000 gems=300 owned=\\[\"skin_vanto\", \"skin_rifle\"\\] mclaim=\\[1, 0, 0, 0, 0\\] bp=\\[1, 0, 0, 0, 0, 0\\] level=13 xp=100 rank=70 "
  "expect:^PB re-claim coins 4000 -> 4000 ")
set_tests_properties(e2e_persist_a e2e_persist_b PROPERTIES ENVIRONMENT "XDG_DATA_HOME=${CMAKE_BINARY_DIR}/testdata/e2e_persist")
set_tests_properties(e2e_persist_a PROPERTIES FIXTURES_SETUP persist_profile)
set_tests_properties(e2e_persist_b PROPERTIES FIXTURES_REQUIRED persist_profile)
