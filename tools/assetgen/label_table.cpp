// Every label image the game shows, by key. Add new keys here; the generator
// and --check both read this table. Keys starting with "en_" are English words
// drawn with the display font; all other texts are Arabic.
#include "assetgen.h"

namespace assetgen {

// Supplies the key and text pairs that become label images. add_label_jobs queues one job per
// entry, make_label draws the text and saves it as labels/<key>.png, and expected_outputs lists
// the same path from the same key. A key is therefore also a file name, and renaming one renames
// the image. The key also decides how the text is drawn: the prefix selects font, direction, image
// height and text size, as the text itself is not examined for its language. Keep strings in
// reading order, since visual_runs does the reordering for display.
const std::vector<LabelEntry>& label_table() {
  static const std::vector<LabelEntry> table = {
      // heroes and their roles
      {"hero_vanto", "فانتو"},
      {"hero_saqr", "صقر"},
      {"hero_shabah", "شبح"},
      {"hero_nimr", "نمر"},
      {"hero_layla", "ليلى"},
      {"hero_barq", "برق"},
      {"hero_haris", "حارس"},
      {"hero_malik", "مالك"},
      {"role_leader", "قائد"},
      {"role_recon", "استطلاع"},
      {"role_stealth", "تسلل"},
      {"role_power", "قوة"},
      {"role_agile", "رشاقة"},
      {"role_speed", "سرعة"},
      {"role_defense", "دفاع"},
      {"role_legend", "أسطورة"},

      // ranked ladder names: the seven rivals and the player
      {"rank_name_1", "ذئب الصحراء"},
      {"rank_name_2", "النسر الذهبي"},
      {"rank_name_3", "الفهد الأسود"},
      {"rank_name_4", "العاصفة"},
      {"rank_name_5", "الصياد"},
      {"rank_name_6", "البركان"},
      {"rank_name_7", "النجم الساطع"},
      {"name_korav", "كوراف"},

      // splash
      {"splash_tag", "ساحة المعركة بانتظارك"},
      {"splash_loading", "جارٍ التحميل..."},
      {"built_for", "صُمّمت للهواتف والأجهزة اللوحية"},

      // hero selection
      {"select_hero", "اختر بطلك"},
      {"back", "رجوع"},
      {"confirm", "تأكيد"},

      // lobby
      {"level", "المستوى"},
      {"chat_hint", "اكتب رسالة..."},
      {"send", "إرسال"},
      {"play_ar", "العب"},
      {"ranked_ar", "التصنيف"},
      {"collection_ar", "المجموعة"},
      {"shop_ar", "المتجر"},
      {"battlepass_ar", "تذكرة المعركة"},
      {"missions_ar", "المهام"},
      {"settings_ar", "الإعدادات"},
      {"maps_hdr", "الخرائط"},
      {"map_city", "المدينة"},
      {"map_desert", "الصحراء"},
      {"map_island", "الجزيرة"},
      {"mode_solo", "فردي"},
      {"mode_duo", "ثنائي"},
      {"mode_squad", "فريق"},
      {"options_hdr", "خيارات الرسومات"},
      {"q_high", "عالية"},
      {"q_med", "متوسطة"},
      {"q_low", "منخفضة"},
      {"card_event", "حدث اليوم"},
      {"card_tour", "البطولة"},
      {"card_daily", "مهام يومية"},
      {"card_offers", "العروض"},

      // map selection and matchmaking
      {"choose_map", "اختر الخريطة"},
      {"map_hint", "شوارع الميناء والأبراج"},
      {"map_hint_desert", "كثبان رملية وواحة"},
      {"map_hint_island", "تلال خضراء وبحر"},
      {"searching", "جارٍ البحث عن مباراة..."},
      {"exit_q", "هل تريد الخروج من اللعبة؟"},
      {"yes", "نعم"},
      {"no", "لا"},

      // shop
      {"shop_title", "المتجر"},
      {"item_skin_vanto", "زي فانتو الذهبي"},
      {"item_skin_saqr", "عتاد صقر الصحراوي"},
      {"item_skin_shabah", "بدلة شبح الليلية"},
      {"item_skin_rifle", "بندقية ذهبية"},
      {"item_chute_royal", "المظلة الملكية"},
      {"owned", "مملوك"},
      {"locked", "مقفل"},
      {"free", "مجاني"},
      {"buy", "شراء"},

      // battle pass
      {"bp_title", "تذكرة المعركة"},
      {"bp_season", "الموسم الأول"},
      {"bp_t1", "200 عملة"},
      {"bp_t2", "400 عملة"},
      {"bp_t3", "700 عملة"},
      {"bp_t4", "1000 عملة"},
      {"bp_t5", "1500 عملة"},
      {"bp_t6", "زي مالك الأسطوري"},
      {"gate_t1", "المستوى 3"},
      {"gate_t2", "المستوى 6"},
      {"gate_t3", "المستوى 9"},
      {"gate_t4", "المستوى 12"},
      {"gate_t5", "المستوى 15"},
      {"gate_t6", "المستوى 18"},
      {"claim", "استلام"},
      {"claimed", "تم الاستلام"},

      // missions
      {"missions_title", "المهام"},
      {"mission1", "أقصِ 5 أعداء"},
      {"mission2", "العب 3 مباريات"},
      {"mission3", "فز بمباراة واحدة"},
      {"mission4", "أقصِ 15 عدواً"},
      {"mission5", "أكمل 10 مباريات"},

      // daily reward and achievements
      {"login_reward", "مكافأة الدخول"},
      {"gift_short", "هدية اليوم"},
      {"achieve", "الإنجازات"},
      {"stat_matches", "المباريات"},
      {"stat_wins", "الانتصارات"},
      {"stat_kills", "الإقصاءات"},
      {"stat_best", "أفضل مباراة"},

      // settings and collection
      {"settings_title", "الإعدادات"},
      {"settings_quality", "جودة الرسومات"},
      {"settings_sens", "حساسية التصويب"},
      {"settings_cam", "وضع الكاميرا"},
      {"solo_note", "اللعب الفردي فقط في هذا الإصدار"},
      {"collection_title", "مجموعة الأبطال"},

      // match: result, pause, exit
      {"killed", "أقصيت"},
      {"victory_title", "أنت آخر الصامدين!"},
      {"defeat_title", "حظاً أوفر في المرة القادمة"},
      {"you_won_coins", "ربحت عملات"},
      {"again", "العب مجدداً"},
      {"to_lobby", "القائمة الرئيسية"},
      {"match_over", "إيقاف مؤقت"},
      {"exit_ar", "خروج"},
      {"exit_match_q", "هل تريد مغادرة المباراة؟"},

      // HUD
      {"players_left", "اللاعبون المتبقون"},
      {"zone_warn", "أنت خارج المنطقة الآمنة!"},
      {"jump", "قفز"},
      {"roll", "تدحرج"},
      {"crouch", "انحناء"},
      {"reload", "تلقيم"},

      // English words drawn as images
      {"en_victory", "VICTORY"},
      {"en_defeat", "DEFEAT"},
      {"en_solo", "SOLO"},
  };
  // The table is built on the first call and stays in place until the program ends. Callers depend
  // on that: the label jobs hold references to single entries and read them later from other
  // threads, so the vector must not be changed or returned by value. Keys must be unique, because
  // two equal keys would make two jobs write the same file, possibly at the same time. Equal texts
  // are fine: shop_ar and shop_title hold the same word and give two images. An empty text makes
  // its job fail, while a character the font lacks gives a warning.
  return table;
}

}  // namespace assetgen
