-- Quillbee schema, version 6 (foreign_key_indexes): an index on every
-- foreign-key column that had none.
--
-- Deleting a row makes SQLite find the rows that refer to it, to cascade the
-- delete or set their reference to NULL. Without an index on the referring
-- column, that is a scan of the whole child table for every parent row
-- deleted, so purging a few thousand items from Recently deleted took the
-- square of its size in row reads. The indexes change no data.

CREATE INDEX idx_events_course ON events (course_id);
CREATE INDEX idx_topics_assignment ON study_topics (assignment_id);
CREATE INDEX idx_sessions_assignment ON study_sessions (assignment_id);
CREATE INDEX idx_sessions_topic ON study_sessions (topic_id);
CREATE INDEX idx_sessions_course ON study_sessions (course_id);
CREATE INDEX idx_notes_course ON notes (course_id);
CREATE INDEX idx_materials_assignment ON materials (assignment_id);
CREATE INDEX idx_goals_course ON goals (course_id);
CREATE INDEX idx_decks_course ON flashcard_decks (course_id);
CREATE INDEX idx_quizzes_course ON quizzes (course_id);
CREATE INDEX idx_attempts_quiz ON quiz_attempts (quiz_id);
CREATE INDEX idx_guides_course ON study_guides (course_id);
CREATE INDEX idx_focus_study_session ON focus_sessions (study_session_id);
CREATE INDEX idx_focus_planned_session ON focus_sessions (planned_session_id);
CREATE INDEX idx_focus_course ON focus_sessions (course_id);
CREATE INDEX idx_rewards_focus ON rewards (focus_id);
CREATE INDEX idx_flashcard_reviews_card ON flashcard_reviews (card_id);
