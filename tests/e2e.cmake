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
add_shot_test(lobby lobby "expect:^SHOT_SAVED lobby 1280x720$" png:lobby
  "expect:^LOBBYDIAG map=0 spot=\\(0\\.0, 0\\.0, 10\\.0\\) hero=\\(0\\.0, 0\\.0, 10\\.0\\) .* current=true backdrop_kids=1 hero_parent=LobbyWorld$"
  "count:1:^LOBBY DISPLAY vanto at \\(0\\.0, 0\\.045, 10\\.0\\)$" "count:1:^DISPR \\(0\\.0, 0\\.04[0-9]*, 10\\.0\\) .* current=true$"
  "expect:^DISPCAP node=\\(0\\.0, 0\\.04[0-9]*, 10\\.0\\) .* fov=50\\.0 current=true vp=\\(1280\\.0, 720\\.0\\)$"
  "expect:^LAYOUT viewport=\\(1280\\.0, 720\\.0\\) ui_rect=\\(1280\\.0, 720\\.0\\) US=1\\.777" "count:5:^LAYOUT band "
  "expect:^HERO dict suit=.* gear=2 name=hero_vanto$" "count:15:^HERO mesh " "absent:^DISP CAPTURE"
  "expect:^RIG env bloom=0\\.03 glow_intensity=0\\.16 hdr=1\\.35 " "count:5:^RIG light ")
add_shot_test(map map "expect:^SHOT_SAVED map 1280x720$" png:map)
add_shot_test(select select "expect:^SHOT_SAVED select 1280x720$" png:select)
add_shot_test(fallthrough no_such_mode_xyz "count:1:^SHOT_SAVED " "expect:^QUALITY fps=60\\.0 " "expect:^SHOT_SAVED no_such_mode_xyz 1280x720$" png:no_such_mode_xyz)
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

# Every generated .glb passes the glTF validator (npm package under .cache/node); skipped without node or the package.
find_program(NODE_EXE node)
if(NODE_EXE)
  add_test(NAME glb_validate COMMAND ${NODE_EXE} ${CMAKE_SOURCE_DIR}/tools/validate_glb.js ${ZIVRA_ASSET_DIR})
else()
  add_test(NAME glb_validate COMMAND sh -c "echo 'VALIDATE skip: node not found'; exit 77")
endif()
set_tests_properties(glb_validate PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)

# Hero-art captures.
add_shot_test(heroparts heroparts "expect:^TC aabb=" "count:1:^PART Torso pos=\\(0\\.0, 1\\.3, 0\\.0\\)$" "expect:^PART Head pos=" "expect:^   mesh top=" "absent:^SHOT_SAVED")
add_shot_test(herolineup herolineup "expect:^HEROLINEUP order=\\[\"[^\"]+\"(, \"[^\"]+\"){7}\\]$" "expect:^SHOT_SAVED herolineup 1280x720$" png:herolineup)
add_shot_test(rolecheck rolecheck
  "expect:^ROLECHECK shapes=\\[\"[a-z]*\"(, \"[a-z]*\"){7}\\]$"
  "expect:^ROLECHECK tris=\\[[0-9]+(, [0-9]+){7}\\]$"
  "expect:^ROLECHECK emblem_tris=\\[-?[0-9]+(, -?[0-9]+){7}\\]$"
  "count:3:^ROLECHECK "
  "expect:^SHOT_SAVED rolecheck_front 1280x720$" "expect:^SHOT_SAVED rolecheck_back 1280x720$" png:rolecheck_front png:rolecheck_back)
add_shot_test(heroshot heroshot "count:1:^SHOT_SAVED " "expect:^SHOT_SAVED heroshot 1280x720$" png:heroshot)
add_shot_test(herofaces herofaces "count:2:^SHOT_SAVED " "expect:^SHOT_SAVED faces5 " "expect:^SHOT_SAVED faces6 " png:faces5 png:faces6)
add_shot_test(fieldchar fieldchar "expect:^FIELDCHAR spot=\\(.*\\) feet_world=.* cam=\\(" "expect:^SHOT_SAVED fieldchar 1280x720$" png:fieldchar)
add_shot_test(heromeasure heromeasure
  "count:6:^MEAS (Torso|Head|ArmL|ArmR|LegL|LegR) lo=\\(.*\\) hi=\\(.*\\)$"
  "expect:^TORSO \\(" "expect:^HEADKIDS [0-9]+ scale=\\(0\\.7, 0\\.7, 0\\.7\\) y=1\\.762$" "expect:^   MESH at "
  "expect:^NUM feet_y=0\\.237 crown_y=1\\.9 standing=" "absent:^SHOT_SAVED")
add_shot_test(plates plates "count:16:^SHOT_SAVED plate_0[0-7]_(black|shaded) 1280x720$" "count:8:^PLATE [0-7] [a-z]+$"
  "expect:^PLATE 0 " "expect:^PLATE 7 " png:plate_00_black png:plate_00_shaded png:plate_07_shaded)

# Armour fitting on the hero bodies.
add_shot_test(chestt chestt
  "count:8:^CHESTT [A-Za-z_0-9]+ bones=[0-9]+ meshes=[1-9][0-9]*$"
  "count:8:^CHESTT [A-Za-z_0-9]+ mesh=[^ ]+ surf=\\[.*\\] sk_scale=\\(1\\.0, 1\\.0, 1\\.0\\) mi_scale=\\(1\\.0, 1\\.0, 1\\.0\\) aabb=\\("
  "count:8:^CHESTT [A-Za-z_0-9]+ chest_world=\\(.*\\) chest_local=\\(.*\\)$"
  "count:8:^CHESTT [A-Za-z_0-9]+/[^ ]+ chest_h=1\\.[0-9]+ spine_verts=[0-9]+$"
  "expect:^CHESTT Police_Male_04/[^ ]+ h=120cm n=[0-9]+ x=-0\\.[0-9]+\\.\\.0\\.[0-9]+ trim5=0\\.[0-9]+$"
  "absent:NO SKELETON|too few|no mesh" "absent:^SHOT_SAVED")
add_shot_test(vest8 vest8
  "expect:^SHOT_SAVED bodycol 1280x720$" "expect:^BODYCOL loaded 1280x720 centre=\\(.*\\) low=\\(.*\\) mid_low=\\(.*\\)$"
  "count:8:^CHESTW mode=slab6 "
  "count:8:^CARRIER chest_l=0\\.[0-9]+ carrier_l=0\\.[45][0-9]* sep=0\\.(2[5-9]|3)[0-9]* col="
  "count:8:^VEST built quads=49 verts=196 "
  "count:8:^VEST8 [A-Za-z_0-9]+ ok bones=[0-9]+$" "expect:^VEST8 Male_Adult_20 ok " "expect:^VEST8 Female_Adult_17 ok "
  "absent:CHESTPIX|FAILED|NO SKELETON|FAIL"
  "expect:^SHOT_SAVED vest8 1280x720$" png:bodycol png:vest8)
add_shot_test(vestprobe vestprobe
  "expect:^CHESTW mode=slab6 n=[0-9]+ of=[0-9]+ chest_h=" "count:1:^PADPROF x=0\\.0 ymin=" "expect:^SHOULDER joints=0\\.[0-9]+ span_x="
  "expect:^ARMOUR chest_l=0\\.29 col=\\(0\\.025, 0\\.025, 0\\.025, 1\\.0\\) lum=0\\.025$"
  "count:1:^VESTBODY z=1\\.[0-9]+\\.\\.1\\.[0-9]+ hw=0\\.175$" "count:2:^VESTBODY z=1\\.[0-9]+\\.\\.1\\.[0-9]+ hw=0\\.072$"
  "count:4:^VESTBODY rim_edges=[0-9]+ verts=[0-9]+ tris=[0-9]+$" "count:4:^VESTBODY skin=body$"
  "expect:^PROBE aabb_local=\\(.*\\) gt_basis=\\[X: .*\\] gt_origin=\\(" "expect:^PROBE bone_basis=\\[X: .*\\] body_basis=\\[X: .*\\]$"
  "expect:^PROBE world_span=\\("
  "absent:FAIL"
  png:probe_front png:probe_side png:probe_top)
add_shot_test(posed posed
  "count:2:^POSED vest ok chest=0\\.[0-9]+$" "count:1:^ARMOUR chest_l="
  "expect:^POSED axes down=\\(.*\\) lat=\\(.*\\) dot=" "count:2:^POSED axes "
  "expect:^POSED L cur=\\(0\\.0, 1\\.0, 0\\.0\\) tgt=\\(" "expect:^POSED R cur=\\(0\\.0, -1\\.0, 0\\.0\\) tgt=\\(" "expect:^POSED neutral stance$"
  "expect:^SHADOW enabled=true mode=parallel_4_splits bias=0\\.05$"
  "expect:^CAST body=true ground=true vest=false$" "expect:^CAST ground_faces=1 body_aabb=\\(.*\\) ground_aabb=\\(30\\.0, 0\\.0, 30\\.0\\)$"
  "count:6:^SHOT_SAVED (posed_(front|threeq|side|back)|shadow_(on|off)) 1280x720$" "absent:FAIL"
  png:posed_front png:posed_threeq png:posed_side png:posed_back png:shadow_on png:shadow_off)
add_shot_test(garment garment
  "expect:^GARMENT skeleton=true bones=[0-9]+$" "expect:^GARMENT chest=\\(.*\\) hips=\\(.*\\)$"
  "expect:^VESTW chest=0\\.0 plate_top=0\\.38 plate_bot=0\\.3268 frac=-1\\.0$" "expect:^VESTD front=0\\.145 back=0\\.105 "
  "expect:^VEST built quads=49 verts=196 "
  "expect:^GARMENT skelpath=\\.\\./[^ ]+ resolves=true parent=Node3D skelparent_kids=[0-9]+$"
  "expect:^GARMENT plate added, surfaces=1 aabb=\\[position \\(.*\\), size \\(.*\\)\\] chest_global=\\("
  "count:1:^SHOT_SAVED garment 1280x720$" png:garment)

# Avatar body line-up and role scenes (the last two on the island match).
add_shot_test(rbcheck rbcheck
  "count:8:^RBLINE [0-7] [a-z]+ -> [A-Za-z_0-9]+ path=assets/[^ ]+\\.glb$" "count:8:^RBDRESS [A-Za-z_0-9]+ surfaces=[1-9][0-9]*$"
  "count:8:^RBBONES [A-Za-z_0-9]+ bones=[0-9]+ b0=Bip01 Pelvis b40=Bip01 [LR] [A-Za-z0-9]+ mats=\\[[a-z_0-9]+(, [a-z_0-9]+)*\\]$"
  "count:1:^SHOT_SAVED rbcheck 1280x720$" png:rbcheck)
add_shot_test(rolebodies rolebodies
  "count:16:^SHOT_SAVED role_0[0-7]_[a-z]+_(black|shaded) 1280x720$" "count:8:^ROLEBODY [0-7] [a-z]+ -> [A-Za-z_0-9]+ tris=[1-9][0-9]*$"
  "absent:^ROLEBODY (missing|no rb)" png:role_00_vanto_black png:role_03_nimr_shaded png:role_07_malik_shaded)
add_shot_test(roleplay roleplay
  "count:16:^SHOT_SAVED play_0[0-7]_[a-z]+_(black|shaded) 1280x720$" "count:8:^PLAYROLE [0-7] [a-z]+ -> [A-Za-z_0-9]+$"
  png:play_00_vanto_black png:play_07_malik_shaded)
add_shot_test(roleplate roleplate
  "count:8:^ROLEPLATE body [0-7] x=-[0-9.]+ ground=[0-9.]+$" "expect:^ROLEPLATE body 0 x=-87\\.247" "expect:^ROLEPLATE body 7 x=-79\\.897"
  "expect:^ROLEPLATE placed 8$" "absent:FAIL" "expect:^SHOT_SAVED roleplate 1280x720$" png:roleplate)
add_shot_test(world world
  "expect:^WORLD placed=14 foot_bone_missing=[0-9]+$" "count:42:^TEXSIZE [A-Za-z_0-9]+ s[0-2] (w=[0-9]+ h=[0-9]+ path=|NO TEXTURE)"
  "count:14:^TREE [A-Za-z_0-9]+ surfaces=[0-9]+ override=null overlay=null ov_albedo=-$"
  "count:14:^BONES2 [A-Za-z_0-9]+ n=[0-9]+ \\[Bip01 Pelvis, .*\\]$" "count:14:^DIAG [A-Za-z_0-9]+ surfaces=[0-9]+ \\[s0 mat=.*\\]$"
  "count:14:^BONES [A-Za-z_0-9]+ n=[0-9]+ \\[Bip01 Pelvis, .*\\]$" "absent:^WORLD missing|no mesh|FAIL"
  "expect:^SHOT_SAVED world_people 1280x720$" png:world_people)

# Clip baking, skin binding and the animation film.
add_shot_test(bindcheck bindcheck
  "expect:^BINDCHECK skeleton=53 hand_bone=[0-9]+ Bip01 R Hand "
  "expect:^CLIPPOSER bake matched=53/53 "
  "count:2:^BINDCHECK SWING side=[LR] .* holds=true$"
  "absent:holds=false"
  "expect:^BINDCHECK NOTE "
  "absent:^SHOT_SAVED")
add_shot_test(clipprobe clipprobe "expect:^BODY skeleton_path=Skeleton3D bones=53 " "expect:^CLIP length=[0-9.]+ tracks=53$"
  "count:6:^  TRACK ")
# The arm filter lists the two arms' own tracks (upper arm, forearm, hand and its fingers), no other.
add_shot_test(clipposer clipposer "expect:^CLIPPOSER bake matched=53/53 clip_nodes=" "expect:^CLIPPOSER root_mean="
  "expect:^CLIPPOSER TRACKS arm_tracks=\\[\"[^\"]*/Bip01 L UpperArm\"(, \"[^\"]*/Bip01 [LR] (UpperArm|Forearm|Hand|Finger[0-4][12]?)\"){35}\\]$"
  "expect:^CLIPPOSER walk head-foot min=.* frames=21$" "expect:^CLIPPOSER CYCLE widest_frame="
  "expect:^SHOT_SAVED clipposer_walk 1280x720$" png:clipposer_walk:bg=0.55,0.58,0.62:w=125-150:h=495-509)
# The body seen whole from three quarters: its box loses width with an arm, height with a leg.
add_shot_test(clipwalk clipwalk "count:3:^CLIPWALK f=" "expect:^SHOT_SAVED clipwalk 1280x720$"
  png:clipwalk:bg=0.55,0.58,0.62:w=187-207:h=448-472)
add_shot_test(clipbind clipbind "expect:^CLIPBIND skeleton=Skeleton3D bones=53 " "count:3:^CLIPBIND WORLD "
  "expect:^SHOT_SAVED clip2_run 1280x720$" png:clip_walk:bg=0.94,0.94,0.94:w=85-101:h=99-115)
add_shot_test(animdemo animdemo "expect:^ANIMCOST us_per_update_two=[0-9.]+ per_char=[0-9.]+ n=2000$"
  "expect:^ANIMDONE frames=339 filmed=339 " "absent:^ANIM(FRAME|DEMO) FAIL")
# The attack pose 0.3 s in, where its weight over the idle pose is full.
add_shot_test(probeattack probeattack
  "expect:^arm_l rot=\\(17\\.00[0-9]*, 0\\.0, -9\\.62[0-9]*\\) arm_r rot=\\(-64\\.97[0-9]*, 0\\.0, 3\\.24[0-9]*\\)$"
  "expect:^arm_l dir=\\(-0\\.167[0-9]*, -0\\.942[0-9]*, -0\\.288[0-9]*\\) arm_r dir=\\(0\\.056[0-9]*, -0\\.422[0-9]*, 0\\.904[0-9]*\\)$"
  "expect:^fore_l=\\(-38\\.41[0-9]*, 0\\.0, 0\\.0\\) fore_r=\\(-15\\.2[78][0-9]*, 0\\.0, 0\\.0\\)$"
  "expect:^torso=\\(9\\.27[0-9]*, -27\\.71[0-9]*, 5\\.68[0-9]*\\) head=\\(-2\\.0, 14\\.54[0-9]*, 0\\.0\\)$")
# A planted foot slides a few per cent of the body's own travel per frame (24.2 mm walking,
# 68.3 mm running), at every cadence measured.
add_shot_test(probeslide probeslide "expect:^body travels 24.2 mm/frame"
  "count:3:^SLIDE walk 1\\.45m/s windows=[4-9] worst=(0\\.[0-9]|1\\.[0-4])mm( \\[1[5-9]f [01]\\.[0-9]mm\\])+$"
  "count:3:^SLIDE run 4\\.10m/s windows=[4-9] worst=[0-9]\\.[0-9]mm( \\[[3-6]f [0-9]\\.[0-9]mm\\])+$")

# The island's ground and the player on it (terrain, props and walks on the real island match).
# A value within 1 cm: -?0.0 or -?0.00...; within 2 cm: -?0.0 or -?0.0[01]...
set(CM1 "-?0\\.(0|00[0-9]*)")
set(CM2 "-?0\\.(0|0[01][0-9]*)")
add_shot_test(island_ground ground "count:6:^GROUND i=[0-5] " "count:5:^GROUND i=[1-5] .* diff=${CM1}$" "absent:^SHOT_SAVED")
add_shot_test(island_pivot pivot
  "count:10:^HM \\(.*\\) analytic=[0-9.]+ hit=[0-9.]+ delta=${CM1}$"
  "expect:^PIVOT contact y=.* collider=StaticBody3D name=TerrainBody parent=Island$"
  "expect:^PIVOT surface_under_player=[0-9.]+ island_h=[0-9.]+ on_floor=true$"
  "expect:^PIVOT player_y=.* origin_minus_ground=-0\\.(09|1[0-4])[0-9]*$"
  "expect:^PIVOT mesh .*/foot_l/ lowest_world=[0-9.]+ above_ground=${CM2}$"
  "expect:^PIVOT ankle_l_above_ground=" "absent:^SHOT_SAVED")
add_shot_test(island_boot boot
  "expect:^COLL class=cylinder cs_y=0\\.9911 shape_h=1\\.7 shape_r=0\\.34$" "expect:^MODEL model_y="
  "count:3:^BOOT idle i=[0-2] l=${CM2} r=${CM2} surf=[0-9.]+$"
  "count:4:^BOOT walk i=[0-3] (l=${CM2} r=|l=.* r=${CM2}$)" "absent:^BOOT (idle|walk) .*[lr]=-0\\.([1-9]|0[2-9])"
  "count:2:^BOOT spot \\(.*\\) surf=[0-9.]+ foot_l_above=${CM2} foot_r_above=${CM2}$"
  "expect:^SHOT_SAVED bootground 1280x720$" png:bootground)
add_shot_test(island_feetgame feetgame
  "expect:^FEETGAME origin=.* island_h=[0-9.]+ drawn=[0-9.]+ contact_minus_drawn=[0-9.]+ on_floor=true$"
  "expect:^FEETGAME contact=.* collider=StaticBody3D pname=Island$" "expect:^FEETGAME shape_y=0\\.9911 global_bottom="
  "expect:^SHOT_SAVED feetgame 1280x720$" png:feetgame)
add_shot_test(island_probe probe "count:4:^POINT [0-3] py=" "expect:^POINT 3 .* node_vs_ground=-0\\.1[34][0-9]*$"
  "expect:^PROBE py=.* dy_collider=-1\\.84[0-9]* " "expect:^SHAPE Collision y=0\\.9911 h=1\\.7 r=0\\.34$" "expect:^NODE Hero y="
  "absent:^SHOT_SAVED")
add_shot_test(island_tess tess "expect:^TESS triangles=[1-9][0-9]*$"
  "expect:^TESS points=1[0-9][0-9] drawn_vs_analytic float=${CM1} at \\(.*\\) sunk=${CM1} at \\(.*\\)$"
  "expect:^TESS collision_vs_drawn worst=${CM1} at \\(.*\\) mean=${CM1}$" "absent:^SHOT_SAVED")
add_shot_test(island_plinth plinth "expect:^LIGHTPROPS .shadow=(true|false), shadow_splits=[0-9], shadow_color=\\("
  "expect:^SHOT_SAVED plinth_probe 1280x720$" png:plinth_probe)
add_shot_test(island_props props "expect:^PROPS pier player_y=0\\.7[56][0-9]* on_floor=true$"
  "expect:^PROPS hut ground=[0-9.]+ player_y=.* on_floor=true$"
  "expect:^SHOT_SAVED props_pier 1280x720$" "expect:^SHOT_SAVED props_pier2 " "expect:^SHOT_SAVED props_pier3 "
  "expect:^SHOT_SAVED props_hut " png:props_pier png:props_hut)
add_shot_test(island_palm palm "expect:^PALM foliage_node=Foliage:MeshInstance3D xform=.X: "
  "expect:^PALM foliage_vertices=[1-9][0-9]*$" "expect:^PALM nearest trunk vertex=" "expect:^PALM player=\\("
  "expect:^SHOT_SAVED palm 1280x720$" png:palm)
add_shot_test(island_palmclose palmclose "expect:^PALM2 seed=\\(.*\\) crown=\\(.*\\) ground=.* verts_in_crown=[1-9][0-9]*$"
  "count:4:^SHOT_SAVED palm(crown|silhouette|base|under) 1280x720$" png:palmcrown png:palmunder)
add_shot_test(island_species species "count:4:^SHOT_SAVED species_(olive|fig)_(front|side) 1280x720$"
  png:species_olive_front png:species_fig_side)
add_shot_test(island_strip strip "expect:^STRIP_SPOT \\(.*\\) dir=\\(.*\\) flat=-?[0-9.]+$" "count:24:^STRIP_FRAME hold [0-9]+ t="
  "count:24:^SHOT_SAVED strip_hold_[0-2][0-9] 1280x720$" "expect:^SHOT_SAVED strip_hold_23 " "expect:^STRIP_DONE$"
  png:strip_hold_00 png:strip_hold_23)
add_shot_test(island_shadowid shadowid "expect:^VIS /Main/Match/MatchWorld/Player/" "expect:^DBG cam=\\(.*\\) gun=\\(.*\\) player=\\("
  "count:4:^SHOT_SAVED gunpose[0-3] 1280x720$" "expect:^SHOT_SAVED sid_a " "expect:^SHOT_SAVED sid_side " png:sid_a)
add_shot_test(island_meshes meshes "expect:^MESH /Main/Match/MatchWorld/Player/.* vis=(true|false) size=\\(.*\\) cast=(true|false)$"
  "absent:^SHOT_SAVED")
# The bots are cleared through the match: none of their meshes is left to list.
add_shot_test(island_meshcast meshcast "expect:^MESHCAST /Main/Match/MatchWorld/Island/IslandMesh cast=true aabb_y=[0-9]+ centre=\\("
  "absent:^MESHCAST /Main/Match/MatchWorld/Bot" "expect:^MESHCAST total=[1-9][0-9]*$" "absent:^SHOT_SAVED")
add_shot_test(island_worldid worldid "expect:^IDMAP 0,0,100 /" "expect:^IDMAP 0,1,100 /" "absent:^IDMAP [0-9]*\\."
  "expect:^IDMAP total [1-9][0-9]*$" "expect:^SHOT_SAVED worldid 1280x720$" png:worldid)
add_shot_test(island_slope slope "expect:^SLOPE_MAX [0-9.]+ at " "expect:^WALK_DOWN_END py=.* on_floor=true xz="
  "expect:^WALK_UP_END py=.* on_floor=true xz=" "count:60:^SHOT_SAVED slope_[0-5][0-9] 1280x720$" "expect:^PLINTH_WORST drop="
  "expect:^SHOT_SAVED slope_plinth 1280x720$" "expect:^SHOT_SAVED slope_plinth_noshadow " png:slope_00 png:slope_59 png:slope_plinth)
add_shot_test(island_slopewalk slopewalk "absent:^SLOPE f=" "expect:^SLOPE frames=360 y_start=.* frames_over_0\\.05=[0-9]+$"
  "expect:^SHOT_SAVED slopewalk 1280x720$" png:slopewalk)
add_shot_test(island_edge edge "absent:^EDGE f=" "absent: STEP$" "expect:^EDGE worst_dy=.* flagged_frames=0 frames=300$"
  "expect:^SHOT_SAVED edge 1280x720$" png:edge)
add_shot_test(island_water water "expect:^SHORE px=[0-9.]+ py=.* camy=" "expect:^WATER px=[0-9.]+ py=.* uw=false$"
  "expect:^SHOT_SAVED shore 1280x720$" "expect:^SHOT_SAVED in_water " png:shore png:in_water)
add_shot_test(island_wadeout wadeout "count:15:^WADE k=(0|[1-9]0|1[0-4]0) x=" "expect:^WADE_END x=[0-9.]+ y=.* ground=[0-9.]+$"
  "expect:^SHOT_SAVED wade_end 1280x720$" png:wade_end)
add_shot_test(island_pierwalk pierwalk "expect:^PIER deck_start=[0-9.]+ mid=[0-9.]+ deck_end=[0-9.]+ deck_top=0\\.90 expect_origin=0\\.7589$"
  "expect:^PIER leg=0 physics_steps=420 engine_advanced=420 .* end_y=0\\.7[56][0-9]* min_y=0\\.[7-9][0-9]* .* frames_below_deck=0 on_floor=true$"
  "absent:^PIER dip" "expect:^SHOT_SAVED pierwalk 1280x720$" png:pierwalk)
# The island runs draw hundreds of frames of the whole match on a software rasteriser.
foreach(t ground pivot boot feetgame probe tess plinth props palm palmclose species strip shadowid meshes meshcast worldid
          slope slopewalk edge water wadeout pierwalk)
  set_tests_properties(e2e_island_${t} PROPERTIES TIMEOUT 900)
endforeach()

add_test(NAME e2e_capture_folder
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/capture_folder.sh $<TARGET_FILE:game> ${ZIVRA_GAME_DIR}/assets)
set_tests_properties(e2e_capture_folder PROPERTIES TIMEOUT 300)
add_test(NAME e2e_player_profile_untouched
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/match_profile.sh $<TARGET_FILE:game> economy)
set_tests_properties(e2e_player_profile_untouched PROPERTIES TIMEOUT 300)

# A headless run keeps its own 60 Hz clock: beside a busy loop on every core the same modes
# print the same lines and write byte-identical captures (clips playing, embers rising).
add_test(NAME e2e_steady_under_load
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/steady_under_load.sh $<TARGET_FILE:game> ${ZIVRA_GAME_DIR}/assets clipbind splash)
set_tests_properties(e2e_steady_under_load PROPERTIES TIMEOUT 900)

# The real match: the demo set-ups, the gameplay modes and the match scenarios.
function(add_match_test name mode)
  add_test(NAME e2e_${name}
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/match_profile.sh $<TARGET_FILE:game> ${mode} ${ARGN})
  set_tests_properties(e2e_${name} PROPERTIES TIMEOUT 300)
endfunction()
# A won and a lost match, their lines and what they saved (from the built-in defaults).
add_match_test(match_victory victory
  "expect:^QUALITY fps=60\\.0 atlas=2048 splits=4$" "expect:^SHOT_SAVED victory 1280x720$"
  "profile:\"coins\":1685," "profile:\"matches\":1," "profile:\"wins\":1," "profile:\"kills_total\":7,"
  "profile:\"best_kills\":7," "profile:\"mission_progress\":\\[9,2,1,7,1\\]" "profile:\"xp\":")
add_match_test(match_defeat defeat
  "expect:^SHOT_SAVED defeat 1280x720$"
  "profile:\"coins\":1290," "profile:\"matches\":1," "profile:\"wins\":0," "profile:\"kills_total\":0,"
  "profile:\"mission_progress\":\\[2,2,0,0,1\\]")
add_shot_test(match_city city "expect:^SHOT_SAVED city 1280x720$" png:city)
add_shot_test(match_knife knife "expect:^SHOT_SAVED knife 1280x720$" png:knife)
add_shot_test(match_emote emote "count:2:^SHOT_SAVED " "expect:^SHOT_SAVED emote_b 1280x720$" png:emote png:emote_b)
add_shot_test(match_mapprev mapprev "expect:^SHOT_SAVED mapprev 1280x720$" png:mapprev)
add_shot_test(fireproof fireproof
  "expect:^FIREPROOF before yaw=" "count:3:^FIREPROOF hold i=(14|29|44) "
  "expect:^FIREPROOF RESULT aim_moved=false shots_fired=[1-9][0-9]* hits=[0-9]+ bot_damage="
  "expect:^FIREPROOF RESULT2 shots=[1-9][0-9]* hits=[1-9][0-9]* bot_damage=[1-9]" "absent:FIREPROOF FAIL" "absent:^SHOT_SAVED")
add_shot_test(wallcheck wallcheck
  "expect:^WALLCHECK RESULT inside_wall=false clearance=0\\.3[0-9]+$"
  "expect:^GROUNDCHECK frames_below_ground=0 " "expect:^GROUNDCHECK lowest_y=.* on_floor=true$" "absent:^SHOT_SAVED")
add_shot_test(speedcheck speedcheck
  "expect:^SPEED mode=walk steps=180 seconds=3\\.0 distance=[0-9.]+ mps=1\\.[0-9]+$"
  "expect:^SPEED mode=sprint steps=180 seconds=3\\.0 distance=[0-9.]+ mps=[4-6]\\.[0-9]+$" "absent:^SHOT_SAVED")
add_shot_test(jumptest jumptest "expect:^JUMP start_y=.* height=0\\.[5-9][0-9]* airborne_steps=[1-9][0-9] .* on_floor=true$"
  "count:3:^SHOT_SAVED jump_(apex|fall|land) 1280x720$" png:jump_apex)
add_shot_test(rolltest rolltest "expect:^ROLL steps=[1-9][0-9]* travel=[1-9]" "count:5:^SHOT_SAVED roll_[a-e] 1280x720$" png:roll_c)
add_shot_test(slide slide "count:6:^SLIDE [0-5] speed=" "expect:^SLIDE_END moved_total=[0-9.]+ horiz_total=0\\.0[0-9]*$")
add_shot_test(gameplay gameplay "count:17:^SHOT_SAVED gpf_[0-9]{2} " "count:3:^SHOT_SAVED gps_(04|10|16) "
  "count:88:^SHOT_SAVED gp_[0-9]{3} " "count:3:^GPCAP k=(4|10|16) blend=1\\.0 " "expect:^GPFRAMES 88$" png:gps_10 png:gp_087)
add_shot_test(matchvideo matchvideo "expect:^MVIDEO fire_pos=\\(.*\\) joystick=\\(140\\.0, 260\\.0\\)"
  "expect:^MVIDEO END frames=[1-9][0-9]* " "absent:FRAME_FAILED")
add_shot_test(matchprobe matchprobe "expect:^MPROBE start hp=[0-9.]+ alive_bots=7 zone=160\\.0 bots=7$"
  "expect:^MPROBE t=0\\.5 " "expect:^MPROBE END over=")
add_match_test(soak soak "expect:^SOAK landed y=" "count:8:^SOAK weapon idx=" "expect:^SOAK melee hits=[0-9]+ knife_visible=true$"
  "expect:^SOAK result over=true overlay=1 " "expect:^SOAK match2 world_children=")
add_shot_test(yfloor yfloor "count:10:^YF still y=" "count:10:^YF walk y=" "count:4:^YF stop y=" "expect:^YF still y=7[0-9].* drop=true")
add_shot_test(landing landing "expect:^LAND landed y=" "expect:^LAND settle y=.* floor=true$" "expect:^LAND walk y=.* floor=true$"
  png:landing png:landing2)
add_shot_test(combat combat "expect:^CB gun target hp=" "expect:^CB gun done kills=1 left=6 ")

# The root's own runs on the real lobby and match.
add_shot_test(probecold --probecold "expect:^COLD reached_match=true " "expect:^COLD joystick_moved=[0-9.]+ joystick_works=true$"
  "expect:^COLD jump_rise=[0-9.]+ button_works=true$" "expect:^COLD roll_travel=[0-9.]+ roll_works=true$" "expect:^COLD fire_button_found=true ammo_before=30 ammo_after=2[0-9]$"
  "expect:^COLD bot_moved=[0-9.]+ world_alive=true$" "expect:^COLD DONE fails=0$" "absent:COLD FAIL" png:cold_match png:cold_midday)
add_shot_test(cine --cine,--duration=3 "count:3:^CINE t=[0-2]\\.0 x=[0-9]+ height_frac=[0-9.]+ in_window=true$"
  "expect:^CINE nohud=false duration=3\\.0 hud_visible=false$" "expect:^CINE DONE elapsed=3\\.0$" png:cine_wide)
add_shot_test(cine_short --cine,--duration=1,--nohud "expect:^CINE nohud=true duration=1\\.0 " "absent:^SHOT_SAVED")

# Whole matches drawn frame by frame take minutes on a software rasteriser.
set_tests_properties(e2e_gameplay e2e_matchvideo e2e_matchprobe e2e_soak e2e_landing e2e_combat e2e_speedcheck
  e2e_wallcheck e2e_yfloor e2e_probecold e2e_cine PROPERTIES TIMEOUT 900)

# The same scripted matches print the same lines and draw the same pictures beside a busy loop.
add_test(NAME e2e_match_steady_under_load
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/steady_under_load.sh $<TARGET_FILE:game> ${ZIVRA_GAME_DIR}/assets victory combat soak)
set_tests_properties(e2e_match_steady_under_load PROPERTIES TIMEOUT 900)

# The player's avatar body in an island match: the aim checks, the gait, the neck and the legs.
# Every row of the aim table passes: the rifle on the aim at every pitch, the halfway blends
# exactly between the carry and the aim, the carry itself within the degree the chest's lean allows.
add_shot_test(aimcheck aimcheck
  "expect:^AIMSET ok \\{down: "
  # The chest, neck and head each turn by their own share: the sight stays 3 cm under the eyes
  # and the neck keeps its length at every calibration pitch.
  "count:3:^SIGHTLINE pitch=-?[04]+\\.0 head=" "count:3:^NECK pitch=-?[04]+\\.0 .* neck_len=0\\.019[0-9]* "
  "count:3:^EYELINE pitch=-?[04]+\\.0 .* sight_minus_eye=-0\\.0(29|30)[0-9]* horiz="
  "count:3:^AIMCHECK (down|level|up) gap=0\\.0[0-4][0-9]*$"
  "count:3:^AIMCHECK pitch=-?[04]+\\.0 blend=1\\.0 deg=0\\.0000[0-9]* want=.* PASS$"
  "count:7:^AIMCHECK pitch=-?[04]+\\.0 blend=[01]\\.[05] deg=[0-9.]+ want=[0-9.]+ delta=0\\.[0-9]+ PASS$"
  "expect:^AIMWIRE atk=0\\.283[0-9]* blend=0\\.944[0-9]* deg=3\\.[0-9]* expect=3\\.[0-9]* PASS$"
  "expect:^AIMCHECK_DONE fails=0$" "absent:AIMSET refused" "absent:^SHOT_SAVED")
# Hands put 0.1 m from each shoulder in six directions land within a hair (the calibration
# refuses above 50 mm).
add_shot_test(aimtest aimtest "count:12:^AIMTEST [rl] dir=.* err_mm=0\\.[0-9]+ res=\\{ax:"
  "expect:^AIMTEST worst_mm=0\\.[0-9]+ refusals=0$")
add_shot_test(extremes extremes "count:2:^EXTREME pitchm?40 atk=0\\.45 gap=0\\.0[0-4][0-9]*$"
  "expect:^SHOT_SAVED pitch40_side 1280x720$" png:pitch40 png:pitch40_side png:pitchm40 png:pitchm40_side)
add_shot_test(walkplay walkplay "expect:^WALKPLAY speed=1\\.[3-5][0-9]* anim=walk "
  "count:5:^SLIDESWEEP rate=[01]\\.[02468] planted_samples=[1-9][0-9] " "expect:^CHARSIZE px_height=[1-9][0-9]\\."
  "expect:^NULLTEST sun_found=DirectionalLight3D shadow_enabled=true$" png:hero_a png:walklight_ns png:walkslide)
add_shot_test(neckplate neckplate "expect:^ISLANDS total=[0-9]+ of [0-9]+ verts$" "count:2:^PATCH side=[RL] island_verts="
  "expect:^ARMAXIS shoulder=.* verts_beyond_0\\.14=[0-9]+$" "expect:^SHOULDERBINS joint=.* verts_within_0\\.45=[1-9]"
  "count:3:^SHOT_SAVED neck_no[0-2] " "expect:^SHOT_SAVED neck_side 1280x720$" png:neck_front png:aim_front png:neck_bind)
add_shot_test(footline footline "count:15:^DELTA k=" "count:16:^THIGH k=" "count:16:^FL k=" "count:16:^SHOT_SAVED fl_" png:fl_08)
add_shot_test(dipscan dipscan "count:4:^DIPSCAN leg=" "expect:^DIPSCAN leg=0\\.0 shin=0\\.0 " "absent:^SHOT_SAVED")
# The three-quarter survey of the standing body: its soles on the grass, its surfaces' colour
# maps written under the capture folder, every study's change undone.
add_shot_test(hero3q_idle hero3q_idle
  "expect:^LEGPROBE_SUM .* lowest_sole_above_grass -?0\\.0(0[0-9]*)?\\.\\.0\\.0(0[0-9]*)?  sole_const="
  "count:3:^SURFDUMP surf=[0-2] wrote=.*/shots/tex/m008_surf[0-2]\\.png size=512x512 err=0$"
  "expect:^SPECTUNE applied to 3 surface\\(s\\), restored$" "expect:^THROW restored to 3 surfaces$"
  "expect:^EMITPROBE restored=3$" "expect:^FINGERS 32 bones" "count:2:^ARM [LR] elbow_deg="
  "absent:missing surface" "absent:FAIL" png:hero3q png:hero3q_b png:spectune)
# The remaining studies of the player's body print their lines and captures from the real match.
add_shot_test(gait gait "expect:^SCALE hip=" "count:2:^LEG bone thigh=" "expect:^STATE_END walk state=walk$"
  "expect:^STATE_END sprint state=run$" "expect:^GAIT walk speed=1\\.[0-9]+ cadence=" "expect:^GAIT sprint speed=[4-6]\\.[0-9]+ "
  "count:24:^SHOT_SAVED mv_(walk|sprint)_(0[0-9]|1[01]) 1280x720$" png:mv_walk_05 png:mv_sprint_05)
add_shot_test(plant plant "count:2:^PLANT (walk|sprint) frames=70 fps=60\\.0 " "count:138:^PLANTROW (walk|sprint) f="
  "expect:^CONTACT walk foot=[LR] frames=[0-9]+ foot_cm=" "absent:^SHOT_SAVED")
add_shot_test(headdump headdump "expect:^DUMP hero=0 " "expect:^DUMP hero=7 " "count:2:^DUMP cam pos=.* current=true "
  "absent:^SHOT_SAVED")
add_shot_test(aimangle aimangle "count:7:^ANGLE pitch=-?[04]+\\.0 atk="
  "count:3:^ANGLE pitch=-?[04]+\\.0 atk=0\\.60[0-9]* blend=1\\.0 deg=0\\.0000[0-9]* " "absent:^SHOT_SAVED")
add_shot_test(aimpair aimpair "count:3:^AIMPAIR_BOX min=" "count:3:^AIMPAIR_HANDS gun_origin="
  "count:3:^AIMPAIR_WORLD gun_world_fwd=.* cam=ModeCam "
  "count:3:^AIMPAIR (down|level|up) hg_fwd=0\\.23 yaw=0\\.0 atk_t=0\\.62 blend=1\\.0 aim_force=true gun_fwd=.* l_err=0\\.0(000[0-9]+)?$"
  "count:3:^SHOT_SAVED aimpair_(down|level|up) 1280x720$" png:aimpair_level)
add_shot_test(fpsview fpsview "count:4:^FPS [0-3] atk=[0-9.]+ speed=0\\.0$" "count:4:^SHOT_SAVED fps_0[0-3] 1280x720$" png:fps_00)
add_shot_test(arms arms "expect:^ARMS left_range=[1-9][0-9.]* right_range=[1-9][0-9.]* torso_twist=" "absent:^SHOT_SAVED")
add_shot_test(armscan armscan "count:25:^ARMSCAN rx=-?[0-9]+\\.0 lx=-?[0-9]+\\.0 R=\\(.*\\) L=\\(.*\\)$"
  "expect:^ARMSCAN rx=-52\\.0 lx=-52\\.0 " "absent:^SHOT_SAVED")
add_shot_test(aimpose aimpose "expect:^AIMPOSE_R err=0\\.0[0-9]+ R=\\(" "count:3:^AIM_PITCH -?[0-9]+\\.0 hand_l=.* gap=0\\.[0-9]+$"
  "count:4:^SHOT_SAVED (aim_pitch(0|up|down)|bindpose) 1280x720$" png:aim_pitch0 png:bindpose)
foreach(v hero3q hero3q_aim)
  add_shot_test(${v} ${v} "count:24:^LEGPROBE f=" "expect:^LEGPROBE_SUM .* lowest_sole_above_grass -?0\\.0(0[0-9]*)?\\.\\.0\\.0(0[0-9]*)?  sole_const="
    "expect:^HEROAZ deg=240\\.0 " "expect:^HERO3Q px_height=" "expect:^CAMNUM head_bone_y=.* px_analytic=[1-9][0-9][0-9]\\.[0-9] "
    "count:2:^DRAWCALL shadow_(on|off) " "count:12:^SHOT_SAVED " "absent:missing surface" "absent:FAIL" png:hero3q png:hero3q_c)
endforeach()
add_shot_test(emotes emotes "count:8:^BOOTY [0-7] left=" "count:8:^SHOT_SAVED emote_[0-7] 1280x720$" png:emote_0 png:emote_7)
add_shot_test(rigtest rigtest "expect:^RIGCOST_us_per_update [0-9.]+$" "expect:^RIGFRAMES 84$" "count:84:^SHOT_SAVED rig_[0-9]{3} 1280x720$"
  png:rig_000 png:rig_083)
add_shot_test(kneetest kneetest "count:3:^KNEE angle=(45|90|120)\\.0 knee_at=.* current=true$"
  "count:3:^SHOT_SAVED kneeside(45|90|120) 1280x720$" png:kneeside90)
add_shot_test(ankle ankle "count:55:^VEL n=[0-9]+ rel=" "expect:^SHOT_SAVED ankle_nodes 1280x720$" png:ankle_nodes)
set_tests_properties(e2e_gait e2e_plant e2e_emotes e2e_rigtest e2e_hero3q e2e_hero3q_aim PROPERTIES TIMEOUT 900)
# The three-quarter survey's variants save under the same names.
set_tests_properties(e2e_hero3q e2e_hero3q_aim e2e_hero3q_idle PROPERTIES RESOURCE_LOCK hero3q_captures)
# The lobby's modals, the hero comparison, the menu audit, the match frames and top views.
foreach(modal shop missions bp settings exit collection ranked)
  add_shot_test(${modal} ${modal} "count:1:^SHOT_SAVED " "expect:^SHOT_SAVED ${modal} 1280x720$" png:${modal})
endforeach()
add_shot_test(herocompare herocompare "expect:^SHOT_SAVED herocompare 1280x720$" "expect:^SHOT_SAVED hero_flat 1280x720$"
  png:herocompare png:hero_flat)
add_shot_test(menuaudit menuaudit "expect:^MAUDIT lobby=true touch_scale=\\(1\\.0, 1\\.0\\)$"
  "count:5:^MAUDIT (SHOP|COLLECTION|BATTLEPASS|MISSIONS|SETTINGS) opened=true buttons=[1-9][0-9]* labels=\\[.*back.*\\]$"
  "count:5:^MAUDIT (SHOP|COLLECTION|BATTLEPASS|MISSIONS|SETTINGS) closed=true$" "absent:BUTTON_NOT_FOUND|NO_CLOSE_BUTTON")
add_shot_test(perf perf "count:3:^PERF map=" "expect:^PERF map=city draw_calls=[0-9]+ objects=[0-9]+ primitives=[0-9]+ fps=.* mem_mb="
  "expect:^PERF map=desert " "expect:^PERF map=island " "absent:^SHOT_SAVED")
add_shot_test(island island "expect:^SHOT_SAVED island 1280x720$" "expect:^SHOT_SAVED island_top 1280x720$" png:island png:island_top)
add_shot_test(desert desert "expect:^SHOT_SAVED desert 1280x720$" "expect:^SHOT_SAVED desert_top 1280x720$" png:desert png:desert_top)
# The same screens in a 1920 x 1080 window; they share their captures' names with the runs above.
foreach(screen splash select shop missions bp settings exit map collection ranked)
  add_shot_test(${screen}_hd --shot=${screen},--window=1920x1080 size:1920x1080 "expect:^SHOT_SAVED ${screen} 1920x1080$" png:${screen})
endforeach()
add_shot_test(lobby_hd --shot=lobby,--window=1920x1080 size:1920x1080 "expect:^SHOT_SAVED lobby 1920x1080$" png:lobby
  "expect:^LAYOUT viewport=\\(1920\\.0, 1080\\.0\\) ui_rect=\\(1280\\.0, 720\\.0\\) US=1\\.777"
  "expect:^DISPCAP .* vp=\\(1920\\.0, 1080\\.0\\)$")
foreach(screen splash lobby select shop missions bp settings exit map collection ranked)
  set_tests_properties(e2e_${screen} e2e_${screen}_hd PROPERTIES RESOURCE_LOCK shot_${screen})
endforeach()
add_shot_test(perf8 perf8 "expect:^RIG8_us_per_char_per_update [0-9.]+$" "expect:^FRAME8_ms [0-9.]+ fps=[0-9.]+$"
  "expect:^SHOT_SAVED perf8 1280x720$" png:perf8)
add_shot_test(pausecheck pausecheck "expect:^PAUSECHECK after_one_tap overlays 0 -> 1 opened=true$"
  "expect:^PAUSECHECK closed_again=true$" "absent:PAUSECHECK (FAIL|NO_WAY_OUT)")
add_shot_test(feedcheck feedcheck "expect:^FEEDCHECK captured, feed children=1$" "expect:^SHOT_SAVED feedcheck 1280x720$" png:feedcheck)
add_shot_test(playsize playsize "expect:^PLAYSIZE cam_offset=\\(.*\\) fov=68\\.0 meshes=[1-9][0-9]*$"
  "expect:^SHOT_SAVED playsize_black 1280x720$" "expect:^SHOT_SAVED playsize 1280x720$" png:playsize_black png:playsize)
# Every label sits inside its button (a label outside would print centre_inside=false).
add_shot_test(labelaudit labelaudit "expect:^SHOT_SAVED labels 1280x720$" "absent:centre_inside=false" png:labels)
